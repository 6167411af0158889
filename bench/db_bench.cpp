// Saves 10 000 and then 100 000 machine records through the machine-log store's batch save and
// prints records per second, then times the first page, the farm's count, the last page (read
// after the count, as the pager reads it), a one-part address search and a 50-address search
// over the 100 000 rows. Then what a scan of 2 000 miners at 200 threads asks of its own
// connection: 200 batches of 10 with the statements kept, and the scan's page of 500 records.
// Runs on a throw-away database in a temporary folder, with the journal settings the program uses.

#include "core/db/HiDBManager.h"
#include "core/db/MachineLogDao.h"
#include "core/model/MachineLogModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every generated record carries this place id and both the list queries and the count ask for it,
// so they cover all the rows saved.
const QString kFarm = QStringLiteral("bench-farm");

// Writes the index in base 256 over the last three parts: 70 000 gives 10.1.17.112. The addresses
// stay distinct for indexes below 16 777 216, far above the 100 000 used here.
QString addressOf(int i)
{
    return QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
}

// A record as a maker's miner's scan makes it: every text field filled, a DNA of its own,
// one in fifty with an alarm.
QList<MachineLogModel> makeRecords(int count)
{
    QList<MachineLogModel> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The loop over the field table fills the text fields through member pointers. The
        // assignments after it must stay after it, or the generic "v" values would overwrite the
        // ones set by hand.
        MachineLogModel record;
        for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
            if (field.kind == MachineLogModel::Field::Kind::Text)
                record.*field.text = QStringLiteral("v%1").arg(i % 97);
        }
        record.placeId = kFarm;
        record.ip = addressOf(i);
        // Padded to eight digits, so record 42 gets dna-00000042. The value depends on the index
        // alone: two calls of makeRecords give the same DNAs for the same indexes.
        record.dna = QStringLiteral("dna-%1").arg(i, 8, 10, QLatin1Char('0'));
        record.ghsspd = QStringLiteral("%1.25").arg(100 + i % 50);
        // Records 0, 50, 100 and so on get "2", which makes 2 000 of 100 000. The others are put
        // back to a null string, since the loop above may have filled this field.
        record.execType = i % 50 == 0 ? QStringLiteral("2") : QString();
        record.updateAt = 1700000000000 + i;
        record.pool1StratumActive = 1;
        records.append(std::move(record));
    }
    return records;
}

// Multiplies as double, so a large record count cannot overflow an int: 10 000 records in 250 000
// 000 ns give 40 000. An unmeasurably short time gives 0, which main does not count as a failure.
qint64 perSecond(int records, qint64 elapsedNs)
{
    return elapsedNs > 0 ? qint64(double(records) * 1e9 / double(elapsedNs)) : 0;
}

// Cleans the table before it saves, so the rows of an earlier call do not weigh on this one, and
// leaves its own rows behind for the queries that follow. Returns -1 when cleaning or saving
// fails.
qint64 timeSave(MachineLogDao &dao, int count)
{
    if (!dao.cleanMachineLog()) {
        std::fprintf(stderr, "db_bench: clean failed\n");
        return -1;
    }
    // Built before the timer starts, so the making of the records is not part of the rate.
    const QList<MachineLogModel> records = makeRecords(count);
    QElapsedTimer timer;
    timer.start();
    const Result<void> saved = dao.saveBatchMachineLog(records);
    const qint64 ns = timer.nsecsElapsed();
    if (!saved) {
        std::fprintf(stderr, "db_bench: save failed: %s\n", qPrintable(saved.error()));
        return -1;
    }
    const qint64 rate = perSecond(count, ns);
    std::printf("save %d records: %.1f ms, %lld records/s\n", count, double(ns) / 1e6, static_cast<long long>(rate));
    return rate;
}

// The scan's saves: one small batch per finished shard, over the scan's own connection.
qint64 timeScanBatches(QSqlDatabase &db, int batches, int batchSize)
{
    MachineLogDao dao(db);
    // Must come before the first save, so that all the batches run with the statements kept.
    dao.keepBatchStatements();
    if (!dao.cleanMachineLog()) {
        std::fprintf(stderr, "db_bench: clean failed\n");
        return -1;
    }
    // One list serves all the batches, so the index runs on across them and no two batches share
    // an address or a DNA.
    const QList<MachineLogModel> records = makeRecords(batches * batchSize);
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < batches; ++b) {
        // Batch 3 of size 10 takes records 30 to 39. The slicing happens inside the timed loop, so
        // its small cost is in the figure.
        if (const Result<void> saved = dao.saveBatchMachineLog(records.mid(b * batchSize, batchSize)); !saved) {
            std::fprintf(stderr, "db_bench: save failed: %s\n", qPrintable(saved.error()));
            return -1;
        }
    }
    const qint64 ns = timer.nsecsElapsed();
    const qint64 rate = perSecond(batches * batchSize, ns);
    std::printf("save %d batches of %d: %.1f ms, %lld records/s\n", batches, batchSize, double(ns) / 1e6,
                static_cast<long long>(rate));
    return rate;
}

// Times the store's call alone, not the printing. The result is in whole milliseconds, so a fast
// query may give 0; a failed one gives -1, and main tells the two apart by the sign.
qint64 timeQuery(MachineLogDao &dao, const char *name, const QString &search, int pageNumber = 1, int pageSize = 20)
{
    QElapsedTimer timer;
    timer.start();
    const Result<QList<MachineLogModel>> page = dao.getMachineLogList(kFarm, pageNumber, pageSize, search);
    const qint64 ms = timer.elapsed();
    if (!page) {
        std::fprintf(stderr, "db_bench: %s failed: %s\n", name, qPrintable(page.error()));
        return -1;
    }
    std::printf("%s: %lld ms, %lld rows\n", name, static_cast<long long>(ms), static_cast<long long>(page.value().size()));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The folder object is declared before the database handle, so it is destroyed after it and
    // the files are removed last.
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "db_bench: no temporary folder\n");
        return 1;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(dir.filePath(QStringLiteral("machine_log_table.db")));
    if (!db.open()) {
        std::fprintf(stderr, "db_bench: cannot open the database\n");
        return 1;
    }
    {
        // The block ends the query's life before the connection is closed and removed. The
        // settings are run before any rows are written.
        QSqlQuery pragma(db);
        for (const QString &setting : HiDBManager::journalSettings())
            pragma.exec(setting);
    }

    qint64 save10k = 0;
    qint64 save100k = 0;
    qint64 firstPage = 0;
    qint64 count = 0;
    qint64 lastPage = 0;
    qint64 searchOne = 0;
    qint64 search50 = 0;
    qint64 scanBatches = 0;
    qint64 scanPage = 0;
    {
        // The store object lives in a block of its own, so nothing of it still holds the
        // connection when it is removed below. The larger save comes second because the queries
        // after it need its 100 000 rows.
        MachineLogDao dao(db);
        save10k = timeSave(dao, 10'000);
        save100k = timeSave(dao, 100'000);

        // The highest index is 49 * 1999 = 97 951, which is below 100 000, so all fifty addresses
        // are in the table. They are spread over its whole length instead of lying side by side.
        QStringList fifty;
        for (int i = 0; i < 50; ++i)
            fifty << addressOf(i * 1999);
        firstPage = timeQuery(dao, "first page", QString());
        QElapsedTimer counting;
        counting.start();
        const Result<qint64> counted = dao.selectCount(kFarm);
        count = counted ? counting.elapsed() : -1;
        std::printf("count: %lld ms, %lld rows\n", static_cast<long long>(count),
                    static_cast<long long>(counted ? counted.value() : -1));
        // With the default page size of 20, 100 000 rows fill exactly 5 000 pages, so this is the
        // last page that holds rows.
        lastPage = timeQuery(dao, "last page", QString(), 100'000 / 20);
        // The addresses holding this text belong to records 67 328 to 67 583, 256 of the 100 000.
        searchOne = timeQuery(dao, "one-part search", QStringLiteral("10.1.7."));
        search50 = timeQuery(dao, "50-address search", fifty.join(u','));
    }
    {
        // Has to follow the queries above, because it cleans the table. The scan page after it
        // therefore reads from the 2 000 rows these batches leave.
        scanBatches = timeScanBatches(db, 200, 10);
        MachineLogDao dao(db);
        scanPage = timeQuery(dao, "scan page", QString(), 1, 500);
    }
    db.close();
    // Qt wants no handle or query left on a connection when it is removed, so this variable is
    // emptied first. The blocks above have already ended the stores and the query.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));

    std::printf("save_10k_per_s=%lld save_100k_per_s=%lld first_page_ms=%lld count_ms=%lld last_page_ms=%lld "
                "search_one_ms=%lld search_50_ms=%lld scan_batches_per_s=%lld scan_page_ms=%lld\n",
                static_cast<long long>(save10k), static_cast<long long>(save100k), static_cast<long long>(firstPage),
                static_cast<long long>(count), static_cast<long long>(lastPage), static_cast<long long>(searchOne), static_cast<long long>(search50),
                static_cast<long long>(scanBatches), static_cast<long long>(scanPage));
    // Tests for below zero and not for zero, since a query under a millisecond rightly reports 0.
    return save10k < 0 || save100k < 0 || firstPage < 0 || count < 0 || lastPage < 0 || searchOne < 0 || search50 < 0
                   || scanBatches < 0 || scanPage < 0
               ? 1
               : 0;
}
