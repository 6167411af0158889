/*
 * Runs the statements built by MachineLogTable against a real SQLite database and checks the
 * resulting columns, stored rows and ids. Qt Test calls init and cleanup around each test
 * function, so each starts with an empty in-memory database and has to make its own table, mostly
 * through createTable. Records go in through save and come back through rows, which use the
 * table's own binding and reading code, while columns asks SQLite what the table really looks
 * like.
 */
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "core/db/SqliteStatement.h"
#include "core/db/MachineLogTable.h"

namespace {

const QString connectionName = QStringLiteral("test_machine_log_table");

bool run(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    return false;
}

} // namespace

class TestMachineLogTable : public QObject
{
    Q_OBJECT

private:
    // Looks the connection up by name each time instead of keeping a handle in a member, because a
    // handle still alive in cleanup would make removeDatabase warn that the connection is in use.
    QSqlDatabase db() const { return QSqlDatabase::database(connectionName); }

    bool createTable()
    {
        QSqlQuery query(db());
        if (!run(query, MachineLogTable::createTableStatement()))
            return false;
        for (const QString &statement : MachineLogTable::createIndexStatements()) {
            if (!run(query, statement))
                return false;
        }
        return true;
    }

    bool save(const MachineLogModel &record)
    {
        Result<SqliteStatement> insert = SqliteStatement::prepare(db(), MachineLogTable::insertOrReplaceStatement());
        if (!insert)
            return false;
        SqliteStatement statement = std::move(insert).value();
        MachineLogTable::bindRow(statement, record);
        if (const Result<void> done = statement.run(); !done) {
            qWarning("insert: %s", qPrintable(done.error()));
            return false;
        }
        return true;
    }

    // Ordered by id, so first() is the row with the lowest one. A failed prepare gives an empty
    // list and an unreadable row is left out, so either shows up in the callers' size checks.
    QList<MachineLogModel> rows()
    {
        QList<MachineLogModel> records;
        Result<SqliteStatement> prepared = SqliteStatement::prepare(
            db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(MachineLogTable::columnList(), MachineLogTable::tableName()));
        if (!prepared) {
            qWarning("select: %s", qPrintable(prepared.error()));
            return records;
        }
        SqliteStatement query = std::move(prepared).value();
        const MachineLogTable::RowReader reader(query);
        while (query.next().value()) {
            if (!reader.read(query, records.emplace_back()))
                records.removeLast();
        }
        return records;
    }

    // Gives one "name TYPE" string per column in table order, such as "id INTEGER", so a single
    // comparison covers name, type and position.
    QStringList columns()
    {
        QStringList names;
        QSqlQuery query(db());
        run(query, MachineLogTable::tableInfoStatement());
        while (query.next())
            names.append(query.value("name").toString() + QLatin1Char(' ') + query.value("type").toString());
        return names;
    }

private slots:
    void init()
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(database.open());
    }

    void cleanup()
    {
        QSqlDatabase::database(connectionName).close();
        QSqlDatabase::removeDatabase(connectionName);
    }

    void createsColumnsInTableOrder()
    {
        QVERIFY(createTable());
        const QStringList made = columns();
        QCOMPARE(made.size(), 118);
        QCOMPARE(made.first(), QStringLiteral("id INTEGER"));
        QCOMPARE(made.mid(made.size() - 9),
                 (QStringList{"pool3StratumActive INTEGER", "ipProtocol TEXT", "mask TEXT",
                              "gateway TEXT", "execType TEXT", "worker TEXT", "cpu TEXT",
                              "worklevel TEXT", "machineType TEXT"}));
        QVERIFY(made.contains("updateAt INTEGER"));
        // WHEN is an SQL keyword, so the table can have this column only if the create statement
        // quotes its name.
        QVERIFY(made.contains("when TEXT"));
        // The leading space ties the filter to the type part of each string; the five include id
        // and updateAt.
        QCOMPARE(made.filter(" INTEGER").size(), 5);

        // Running the statements again changes nothing.
        QVERIFY(createTable());
        QCOMPARE(columns(), made);
    }

    void rowRoundTripKeepsEveryField()
    {
        QVERIFY(createTable());
        MachineLogModel record;
        // Each field gets a value of its own, texts from the field's name and integers counting up
        // from 7, so two columns swapped between binding and reading would show. The "·" also
        // takes a non-ASCII character through the round trip.
        qint64 number = 7;
        for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
            if (field.name == QLatin1String("id"))
                continue;
            if (field.kind == MachineLogModel::Field::Kind::Text)
                record.*field.text = field.name + QStringLiteral(u"·");
            else
                record.*field.integer = number++;
        }
        QVERIFY(save(record));
        const QList<MachineLogModel> stored = rows();
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().id);
        // The database assigned the id, so it is the one field copied from the stored row before
        // comparing.
        MachineLogModel expected = record;
        expected.id = stored.first().id;
        QCOMPARE(stored.first(), expected);
    }

    // A unique index in SQLite lets any number of NULLs stand side by side, but two empty strings
    // would collide. The two records with an empty DNA therefore survive only if it is stored as
    // NULL, which the last loop checks.
    void recordsWithoutDnaNeverReplaceOneAnother()
    {
        QVERIFY(createTable());
        MachineLogModel empty;
        empty.ip = "10.0.0.1";
        empty.dna = "";
        MachineLogModel absent;
        absent.ip = "10.0.0.2";
        MachineLogModel alsoEmpty;
        alsoEmpty.ip = "10.0.0.3";
        alsoEmpty.dna = "";
        QVERIFY(save(empty));
        QVERIFY(save(absent));
        QVERIFY(save(alsoEmpty));

        const QList<MachineLogModel> stored = rows();
        QCOMPARE(stored.size(), 3);
        for (const MachineLogModel &record : stored)
            QVERIFY(!record.dna);
    }

    void sameDnaReplacesAndIdsAreNotReused()
    {
        QVERIFY(createTable());
        MachineLogModel first;
        first.dna = "0a1b";
        first.ip = "10.0.0.1";
        QVERIFY(save(first));
        MachineLogModel again = first;
        again.ip = "10.0.0.9";
        QVERIFY(save(again));
        QList<MachineLogModel> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().ip, QStringLiteral("10.0.0.9"));
        const qint64 lastId = *stored.first().id;

        QSqlQuery query(db());
        // With the table empty, a plain INTEGER PRIMARY KEY would start again at 1. The next id
        // can exceed lastId only if SQLite remembers the highest one used, as AUTOINCREMENT makes
        // it do.
        QVERIFY(run(query, "DELETE FROM tb_machine_log"));
        MachineLogModel next;
        next.dna = "ffee";
        QVERIFY(save(next));
        stored = rows();
        QCOMPARE(stored.size(), 1);
        QVERIFY(*stored.first().id > lastId);
    }

    void addsMissingColumnsToAnOlderTable()
    {
        QSqlQuery query(db());
        QVERIFY(run(query, "CREATE TABLE tb_machine_log (id INTEGER PRIMARY KEY AUTOINCREMENT, ip TEXT, dna TEXT)"));
        for (const QString &column : MachineLogTable::migrationColumns()) {
            // SQLite fails when a column is added twice, so the columns are read afresh before
            // each addition. New ones go to the end of the table, which is why the expected list
            // keeps id, ip and dna in front, followed by the migration columns in their own order.
            if (!columns().contains(column + " TEXT"))
                QVERIFY(run(query, MachineLogTable::addColumnStatement(column)));
        }
        QCOMPARE(columns(),
                 (QStringList{"id INTEGER", "ip TEXT", "dna TEXT", "worker TEXT", "execType TEXT",
                              "cpu TEXT", "worklevel TEXT", "machineType TEXT"}));
    }

    void fromRecordRefusesTextInAnIntegerColumn()
    {
        QVERIFY(createTable());
        QSqlQuery query(db());
        // SQLite accepts this insert: an INTEGER column converts text that looks like a number and
        // keeps other text as it is. The wrong type is thus met only on reading, where the error
        // has to name the column.
        QVERIFY(run(query, "INSERT INTO tb_machine_log (ip, updateAt) VALUES ('10.0.0.1', 'later')"));
        Result<SqliteStatement> prepared = SqliteStatement::prepare(db(), "SELECT * FROM tb_machine_log");
        QVERIFY2(prepared, qPrintable(prepared.error()));
        SqliteStatement select = std::move(prepared).value();
        QVERIFY(select.next().value());
        MachineLogModel record;
        const Result<void> read = MachineLogTable::RowReader(select).read(select, record);
        QVERIFY(!read);
        QVERIFY(read.error().contains("updateAt"));
    }
};

QTEST_GUILESS_MAIN(TestMachineLogTable)
#include "TestMachineLogTable.moc"
