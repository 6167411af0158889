/*
 * Checks how the shared database manager opens files in the application data folder, hands out one
 * manager per name and reports failures, using real SQLite files and the log. Qt Test runs the
 * slots in the order they are declared: the first needs the folder to be absent, and the later
 * ones work on what it leaves behind. Log lines can arrive after the call has returned, so the
 * tests poll for them. The last two tests redirect the data folder through an environment variable
 * to force an error.
 */
#include "core/db/HiDBManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads app.log in the working directory. A file that does not exist yet counts as empty text, so
// counting lines in it starts at 0.
QString logText()
{
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives the first column of the first row, or an invalid QVariant when the query fails or has no
// row. The query object ends with the call, so no statement stays open on the shared connection.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return {};
    return query.value(0);
}

} // namespace

class TestHiDBManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both names are part of the data folder's path. They must be set before the removal
        // below, or it would delete a different folder.
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_hidbmanager"));
        // The test's own folder, left over from an earlier run.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // Runs first: the folder does not exist yet.
    void opensOnceInTheApplicationDataFolder()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!folder.isEmpty());
        QVERIFY(!QDir(folder).exists());
        const QString path = QDir(folder).filePath(QStringLiteral("machine_log_table.db"));
        const QString opened = QStringLiteral(u"数据库初始化完毕");
        // The log may hold lines from earlier runs, so the test compares against the count before
        // and not with 1.
        const qsizetype before = logText().count(opened);

        const Result<HiDBManager *> first = HiDBManager::instance(QStringLiteral("machine_log_table"));
        QVERIFY2(first, qPrintable(first.error()));
        // With or without the ending, the name leads to the same manager. The log check further
        // down expects one new opening line for both requests together.
        const Result<HiDBManager *> second = HiDBManager::instance(QStringLiteral("machine_log_table.db"));
        QVERIFY(second);
        QCOMPARE(second.value(), first.value());
        QCOMPARE(first.value()->dbName(), QStringLiteral("machine_log_table.db"));
        QCOMPARE(first.value()->path(), path);
        QVERIFY(!path.contains(QLatin1Char('\\')));
        QVERIFY(QFile::exists(path));

        const QSqlDatabase db = first.value()->database();
        QVERIFY(db.isOpen());
        // The journal mode is kept in the file, but the synchronous setting belongs to a
        // connection. It must therefore be read through the manager's own connection.
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA synchronous")).toInt(), 1); // NORMAL
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 0);

        const QString tail = QStringLiteral(u"] 数据库初始化完毕: db var 0 path = ") + path;
        // Polls until the line has been written, after which the other two texts can be checked
        // directly.
        QTRY_COMPARE(logText().count(opened), before + 1);
        QVERIFY(logText().contains(tail));
        QVERIFY(logText().contains(QStringLiteral(u"[i] 当前操作系统: [")));
    }

    void connectionIsShared()
    {
        const Result<HiDBManager *> manager = HiDBManager::instance(QStringLiteral("machine_log_table"));
        QVERIFY(manager);
        QSqlQuery create(manager.value()->database());
        QVERIFY(create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (v TEXT)")));
        // Asks again under the other spelling, so the row goes in through one handle and is
        // counted through the other.
        QSqlQuery insert(HiDBManager::instance(QStringLiteral("machine_log_table.db")).value()->database());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)")));
        insert.addBindValue(QStringLiteral("x"));
        QVERIFY(insert.exec());
        // Exactly one row, because initTestCase() removed the database of any earlier run.
        QCOMPARE(scalar(manager.value()->database(), QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }

    void notADatabaseIsRefusedAndRetried()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString path = QDir(folder).filePath(QStringLiteral("broken.db"));
        {
            // The block closes the file, so its bytes are on disk before the manager opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes are no SQLite header. SQLite reads the file only when a statement needs
            // it, so the error may appear after the open itself has succeeded.
            file.write(QByteArray(4096, 'x'));
        }
        const Result<HiDBManager *> refused = HiDBManager::instance(QStringLiteral("broken"));
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(path));
        QTRY_VERIFY(logText().contains(QStringLiteral(u"数据库初始化失败: ") + refused.error()));

        // Not kept: once the file is sound the next request opens it.
        QVERIFY(QFile::remove(path));
        // With the bad file gone, SQLite creates a new one at the same path.
        const Result<HiDBManager *> opened = HiDBManager::instance(QStringLiteral("broken"));
        QVERIFY2(opened, qPrintable(opened.error()));
        QVERIFY(opened.value()->database().isOpen());
    }

    void missingFolderThatCannotBeMadeIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An ordinary file stands where a parent folder is needed, so "file/data" cannot be
        // created even with full rights.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // If the variable was not set, this is empty and is put back as empty, which Qt treats
        // like unset.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("file/data"))));
        // No other test uses this name, so a manager that is already open cannot be returned.
        const Result<HiDBManager *> refused = HiDBManager::instance(QStringLiteral("elsewhere"));
        // Restored before the checks, because a failed check leaves the function at once and later
        // tests would use the wrong folder.
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(QStringLiteral("cannot create the folder")));
    }

    // A profile folder thousands of characters long: the database cannot be opened there,
    // and the log line says why; the path is what gets shortened, never the reason after it.
    void longFolderKeepsTheReasonInTheLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.path();
        // Each round adds 201 characters, so the path ends between 2430 and 2630. It is built from
        // parts of 200 because file systems limit the length of a single name.
        while (folder.size() < 2430)
            folder += QLatin1Char('/') + QString(200, QLatin1Char('p'));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        const Result<HiDBManager *> refused = HiDBManager::instance(QStringLiteral("deep"));
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(!refused);
        // The reason follows the path, and the file's name ends the shortened path.
        const qsizetype reasonAt = refused.error().indexOf(QStringLiteral("deep.db: "));
        QVERIFY2(reasonAt > 0, qPrintable(refused.error()));
        // The searched text "deep.db: " has 9 characters, so anything beyond them is the reason.
        QVERIFY2(refused.error().size() > reasonAt + 9, qPrintable(refused.error()));
        // The full folder must not appear, which shows that the path really was shortened.
        QVERIFY(!refused.error().contains(folder));
        // The line break right after the message proves that the log holds it to its end.
        QTRY_VERIFY(logText().contains(QStringLiteral(u"数据库初始化失败: ") + refused.error() + QLatin1Char('\n')));
    }
};

QTEST_GUILESS_MAIN(TestHiDBManager)
#include "TestHiDBManager.moc"
