#include "FakeSettingView.h"
#include "core/db/BatchSave.h"
#include "core/db/HiDBManager.h"
#include "core/db/SqliteStatement.h"
#include "core/log/OperatorAlerts.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kStartArgument[] = "--start";
const QString kApplication = QStringLiteral("database-file-gone");

// Run as a second process on the same profile: the program's opening of its database at
// start. Succeeds when the operator was told, once, that the file made before is gone, and a
// new one stands in its place.
int startOnce()
{
    const Result<HiDBManager *> manager = HiDBManager::instance(QStringLiteral("machine_log_table"));
    if (!manager)
        return 2;
    const QStringList alerts = OperatorAlerts::instance().takePending();
    std::fprintf(stderr, "%s\n", qPrintable(alerts.join(u'\n')));
    if (alerts.size() != 1 || !alerts.first().contains(manager.value()->path())
        || !alerts.first().contains(QStringLiteral("is gone")))
        return 3;
    return QFile::exists(manager.value()->path()) ? 0 : 4;
}

void fillLogin(PcSettingController &controller, const QString &type)
{
    controller.changeLoginCredentialsMachineTypeValue(type);
    controller.usernameController().setText(QStringLiteral("root"));
    controller.passwordController().setText(QStringLiteral("Web-Pw-41"));
}

} // namespace

// The database file deleted or replaced while the program runs: the window's writes are
// refused with the reason, and the next start tells the operator before it makes a new one.
class TestDatabaseFileGone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(SettingsTestServices::prepareProcess(kApplication));
        QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively());
    }

    void writeAfterTheFileWentIsRefused_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }
    void writeAfterTheFileWentIsRefused()
    {
        QFETCH(bool, replaced);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("machine_log_table.db"));
        SettingsTestServices services;
        QVERIFY(services.start({}, true, file));
        // As the program's connection runs: with the write-ahead log, where SQLite does not check.
        QVERIFY(QSqlQuery(services.database()).exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        FakeSettingView view;
        PcSettingController controller;
        controller.setView(&view);
        controller.onInit();
        fillLogin(controller, QStringLiteral("1"));
        QVERIFY(controller.doAddLoginCredentials());

        if (replaced) {
            const QString other = folder.filePath(QStringLiteral("other.db"));
            QVERIFY(QFile::copy(file, other));
            QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
        } else {
            QVERIFY(QFile::remove(file));
        }
        view.calls.clear();
        fillLogin(controller, QStringLiteral("2"));
        QVERIFY(!controller.doAddLoginCredentials());
        const QStringList alerts = view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().contains(
                     QStringLiteral("the database file %1 was deleted or replaced while the program ran").arg(file)),
                 qPrintable(alerts.first()));
        services.stop();
    }

    // Deleted while a batch is being saved: the rows after the first write of the batch go
    // into the file the first found, and the batch is refused as a whole.
    void fileGoneDuringABatchLosesTheBatchWithTheReason()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("machine_log_table.db"));
        SettingsTestServices services;
        QVERIFY(services.start({}, true, file));
        QSqlQuery setup(services.database());
        QVERIFY(setup.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(setup.exec(QStringLiteral("CREATE TABLE rows_saved (value INTEGER)")));
        const Result<void> saved = BatchSave::run(
            services.database(), QStringLiteral("rows_saved"), QStringLiteral("INSERT INTO rows_saved (value) VALUES (?)"),
            3 * BatchSave::sliceSize, [&file](SqliteStatement &insert, qsizetype row) {
                if (row == BatchSave::sliceSize + 1)
                    QFile::remove(file);
                insert.bindInteger(0, row);
            });
        QVERIFY(!saved);
        QVERIFY2(saved.error().contains(QStringLiteral("was deleted or replaced while the program ran")),
                 qPrintable(saved.error()));
        services.stop();
    }

    void startAfterTheFileWentSaysSo()
    {
        const Result<HiDBManager *> manager = HiDBManager::instance(QStringLiteral("machine_log_table"));
        QVERIFY(manager);
        // The first start made the file: nothing to tell.
        QVERIFY(OperatorAlerts::instance().takePending().isEmpty());
        QVERIFY(QFile::remove(manager.value()->path()));

        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        next.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kStartArgument)});
        QVERIFY(next.waitForFinished(30000));
        QCOMPARE(next.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kStartArgument) == 0)
        return SettingsTestServices::prepareProcess(kApplication) ? startOnce() : 1;
    TestDatabaseFileGone test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDatabaseFileGone.moc"
