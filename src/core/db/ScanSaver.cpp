/*
 * Every request made on the owner's thread is posted as a queued call to one worker object that
 * lives on a second thread, so callers return at once and the event queue keeps the order. The
 * worker opens its connection at the first request, runs the work through a DAO and turns the
 * Result into an error text, where empty means success. Its signals are relayed to the saver's own
 * signals across the thread boundary; a checkpoint alone answers with nothing but a log line.
 * Destruction drains the queue first, then lets the worker close its connection on the thread that
 * opened it.
 */
#include "core/db/ScanSaver.h"

#include <memory>
#include <utility>

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include "core/db/DatabaseFile.h"
#include "core/db/HiDBManager.h"
#include "core/db/MachineLogDao.h"
#include "core/db/ScanIpDao.h"
#include "core/db/SqliteStatement.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/log/OperatorAlerts.h"

// The key given to raiseOnce holds the reason but not `what`, so a clean and a save failing for
// the same reason share one alert. An empty error means success, so a result can be passed
// straight in.
void ScanSaver::raiseFailure(const QString &what, const QString &error)
{
    if (!error.isEmpty())
        OperatorAlerts::instance().raiseOnce(QStringLiteral("scan database: ") + error, what + error);
}

// Lives on the database thread; opens its connection there at the first request.
class ScanSaveConnection : public QObject
{
    Q_OBJECT

public:
    // Runs on the creating thread, so it only picks a name: a QSqlDatabase connection may be used
    // only by the thread that created it.
    explicit ScanSaveConnection(QString path)
        : m_path(std::move(path))
    {
        static QAtomicInteger<quint64> connections;
        // Connection names are global to the process, and the counter keeps two savers apart: the
        // first gets scan-saver-1, the next scan-saver-2.
        m_connection = QStringLiteral("scan-saver-%1").arg(++connections);
    }

    // The order matters: the DAO goes first because it keeps prepared statements, which must be
    // gone before the connection closes. Then m_db lets go of its reference, since removeDatabase
    // expects no QSqlDatabase copy to be in use.
    ~ScanSaveConnection() override
    {
        m_dao.reset();
        m_db = QSqlDatabase();
        if (QSqlDatabase::contains(m_connection)) {
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
        }
    }

    void readAddresses(quint64 run, const QStringList &segments, const QString &placeId,
                       const ScanSaver::PrepareAddresses &prepare)
    {
        QList<ScanIpModel> addresses;
        // The lambda captures by reference, so m_db is read after perform() has opened it; the
        // still unopened handle would be used if it were copied in here.
        const QString error = perform([&] { return ScanIpDao::readScanIpList(m_db, segments, placeId); }, addresses);
        if (error.isEmpty() && !addresses.isEmpty() && prepare)
            addresses = prepare(std::move(addresses));
        // Emitted on failure too, with an empty list, so each request gets its answer.
        emit addressesRead(run, addresses, error);
    }

    void clean(quint64 run, const QString &placeId)
    {
        emit cleaned(run, perform([&] { return m_dao->cleanMachineLog(placeId); }));
    }

    void save(quint64 run, const QList<MachineLogModel> &records)
    {
        emit saved(run, perform([&] { return m_dao->saveBatchMachineLog(records); }));
    }

    void count(quint64 run, const QString &placeId)
    {
        // Stays 0 when the work fails, so a receiver must look at the error before taking 0 as a
        // real count.
        qint64 count = 0;
        const QString error = perform([&] { return m_dao->selectCount(placeId); }, count);
        emit counted(run, count, error);
    }

    void readFirstPage(quint64 run, const QString &placeId, int pageSize)
    {
        QList<MachineLogModel> records;
        const QString error = perform([&] { return m_dao->getMachineLogList(placeId, 1, pageSize); }, records);
        emit pageRead(run, records, error);
    }

    void checkpoint()
    {
        // Calls open() directly because the work is a plain query, without the Result that
        // perform() unwraps. A passive checkpoint that could fold only part of the log still
        // counts as success.
        QString error = open();
        if (error.isEmpty()) {
            QSqlQuery fold(m_db);
            if (!fold.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                error = fold.lastError().databaseText();
        }
        if (!error.isEmpty())
            logger.i(QStringLiteral(u"数据库日志合并失败: ") + error);
    }

signals:
    void addressesRead(quint64 run, const QList<ScanIpModel> &addresses, const QString &error);
    void cleaned(quint64 run, const QString &error);
    void saved(quint64 run, const QString &error);
    void counted(quint64 run, qint64 count, const QString &error);
    void pageRead(quint64 run, const QList<MachineLogModel> &records, const QString &error);

private:
    // Runs the request's work over the open connection: the connection's failure or the
    // work's, or empty when it succeeded.
    template<typename Work>
    QString perform(Work work)
    {
        // Asked before each request, so a failed opening is retried and an open file is checked
        // again.
        if (const QString error = open(); !error.isEmpty())
            return error;
        const auto done = work();
        return done ? QString() : done.error();
    }

    // The same, and the work's value into `value` when it succeeded.
    template<typename Work, typename T>
    QString perform(Work work, T &value)
    {
        if (const QString error = open(); !error.isEmpty())
            return error;
        auto done = work();
        if (!done)
            return done.error();
        // Reached only on success; on failure the caller's initial value stands. Moving out of the
        // result avoids copying a list.
        value = std::move(done).value();
        return {};
    }

    // The connection's failure, or empty once it is open; tried again at the next request.
    // A database file that was deleted or replaced since is a failure of every request: the
    // scan would store into a file nobody reads again, or into another one.
    QString open()
    {
        // A non-null m_dao is the mark of an open connection, which is why it is set only after
        // everything that can fail below.
        if (m_dao) {
            const Result<void> inPlace = DatabaseFile::checkInPlace(SqliteStatement::handle(m_db));
            return inPlace ? QString() : inPlace.error();
        }
        // An earlier failed attempt leaves the name registered, so it is looked up again instead
        // of being added twice; `false` keeps the look-up from opening it.
        QSqlDatabase db = QSqlDatabase::contains(m_connection)
            ? QSqlDatabase::database(m_connection, false)
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        if (m_path == QLatin1String(":memory:")) {
            db.setDatabaseName(m_path);
        } else {
            // Opened, never created: a missing file is a fault to report, not a new empty store.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(m_path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                               + QStringLiteral("?mode=rw"));
        }
        // An empty path fails before any attempt to open. Returning here leaves m_dao null, so the
        // next request starts over.
        if (m_path.isEmpty() || !db.open())
            return QStringLiteral("cannot open the database %1: %2").arg(LogText::path(m_path), db.lastError().databaseText());
        // Readers on the page's connection then never wait for this writer, nor it for them.
        QSqlQuery pragma(db);
        for (const QString &setting : HiDBManager::journalSettings())
            pragma.exec(setting);
        m_dao = std::make_unique<MachineLogDao>(db);
        // Dropped before the connection closes (see the destructor).
        m_dao->keepBatchStatements();
        // Kept besides the DAO because the file check, the address query and the checkpoint use
        // the connection directly.
        m_db = db;
        return {};
    }

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<MachineLogDao> m_dao;
};

ScanSaver::ScanSaver(QObject *parent)
    : QObject(parent)
{
}

ScanSaver::~ScanSaver()
{
    // No request was ever made, so there is no thread to stop.
    if (!m_thread)
        return;
    // Asked behind the requests still queued, so they run first; the connection goes with
    // its thread.
    QThread *thread = m_thread;
    // With m_worker as its context the lambda runs on the database thread. Calling quit() directly
    // from here could end the event loop with requests still waiting.
    QMetaObject::invokeMethod(m_worker, [thread] { thread->quit(); }, Qt::QueuedConnection);
    // Blocks the owner until the last request has finished; a QThread must not be destroyed while
    // running. Answers emitted meanwhile are queued to this object and are dropped with it.
    m_thread->wait();
}

// Creates thread and worker on first use. There is no lock, so requests must come from one thread,
// and the path is copied here: a later setDatabasePath does not reach an existing worker.
ScanSaveConnection *ScanSaver::worker()
{
    if (m_worker)
        return m_worker;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("ScanSaver"));
    // Has no parent, because moveToThread refuses an object with one; the finished connection
    // below deletes it instead.
    m_worker = new ScanSaveConnection(m_path);
    m_worker->moveToThread(m_thread);
    // Closed on its own thread, once the requests still queued have run.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Sender and receiver live on different threads, so these automatic connections queue each
    // answer to the owner's event loop.
    connect(m_worker, &ScanSaveConnection::addressesRead, this, &ScanSaver::addressesRead);
    connect(m_worker, &ScanSaveConnection::cleaned, this, &ScanSaver::cleaned);
    connect(m_worker, &ScanSaveConnection::saved, this, &ScanSaver::saved);
    connect(m_worker, &ScanSaveConnection::counted, this, &ScanSaver::counted);
    connect(m_worker, &ScanSaveConnection::pageRead, this, &ScanSaver::pageRead);
    m_thread->start();
    return m_worker;
}

void ScanSaver::readAddresses(quint64 run, const QStringList &segments, const QString &placeId,
                              PrepareAddresses prepare)
{
    ScanSaveConnection *target = worker();
    // `prepare` moves into the queued call and runs on the database thread, so whatever it
    // captures must be usable there and live until then.
    QMetaObject::invokeMethod(
        target,
        [target, run, segments, placeId, prepare = std::move(prepare)] {
            target->readAddresses(run, segments, placeId, prepare);
        },
        Qt::QueuedConnection);
}

void ScanSaver::clean(quint64 run, const QString &placeId)
{
    ScanSaveConnection *target = worker();
    QMetaObject::invokeMethod(target, [target, run, placeId] { target->clean(run, placeId); }, Qt::QueuedConnection);
}

void ScanSaver::save(quint64 run, const QList<MachineLogModel> &records)
{
    ScanSaveConnection *target = worker();
    // The captured list shares its data with the caller's. If the caller changes its list
    // afterwards, that list detaches and the queued batch keeps its records.
    QMetaObject::invokeMethod(target, [target, run, records] { target->save(run, records); }, Qt::QueuedConnection);
}

void ScanSaver::count(quint64 run, const QString &placeId)
{
    ScanSaveConnection *target = worker();
    QMetaObject::invokeMethod(target, [target, run, placeId] { target->count(run, placeId); }, Qt::QueuedConnection);
}

void ScanSaver::checkpoint()
{
    // Starts the thread and opens the database if no request came before.
    ScanSaveConnection *target = worker();
    QMetaObject::invokeMethod(target, [target] { target->checkpoint(); }, Qt::QueuedConnection);
}

void ScanSaver::readFirstPage(quint64 run, const QString &placeId, int pageSize)
{
    ScanSaveConnection *target = worker();
    QMetaObject::invokeMethod(
        target, [target, run, placeId, pageSize] { target->readFirstPage(run, placeId, pageSize); }, Qt::QueuedConnection);
}

#include "ScanSaver.moc"
