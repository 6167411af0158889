#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/security/SecretProtector.h"
#include "core/service/DbService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

namespace {

constexpr char kSeedArgument[] = "--seed-login";
const QString kApplication = QStringLiteral("lost-key-admin-save");
const QString kLoginPassword = QStringLiteral("Web-Pw-32");

QString databaseName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logins.db"));
}

// Run as a second process on the same profile: stores the maker's login, its password
// protected under a key made now.
int seedLogin(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!SettingsTestServices::prepareProcess(kApplication))
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
    db.setDatabaseName(databaseName());
    if (!db.open())
        return 3;
    LoginCredentialsDao dao(db);
    LoginCredentialsModel row;
    row.machineType = QStringLiteral("1");
    row.username = QStringLiteral("root");
    row.password = kLoginPassword;
    return dao.saveLoginCredentials(row).isOk() ? 0 : 4;
}

} // namespace

// The key file is gone while the only protected password is a row of the login table that
// nothing has read in this run: saving the administrator account must not make a new key
// over it. A process reads its key once, so the row is stored by a child process.
class TestLostKeyAdminSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(SettingsTestServices::prepareProcess(kApplication));
        QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(data.removeRecursively());
        QVERIFY(data.mkpath(QStringLiteral(".")));
    }

    void adminSaveIsRefusedAndTheLoginStaysReadable()
    {
        QProcess seed;
        seed.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSeedArgument)});
        QVERIFY(seed.waitForFinished(30000));
        QCOMPARE(seed.exitCode(), 0);
        const QString key = SecretProtector::keyFilePath();
        QVERIFY(QFile::exists(key));
        QVERIFY(QFile::rename(key, key + QStringLiteral(".away")));

        SettingsTestServices services;
        QVERIFY(services.start({PrefKeys::adminUserKey, PrefKeys::adminPasswordKey}, true, databaseName()));
        FakeSettingView view;
        PcSettingController controller;
        controller.setView(&view);
        controller.adminUserController().setText(QStringLiteral("root"));
        controller.adminPasswordController().setText(QStringLiteral("New-Admin-32"));
        QVERIFY(!controller.doSaveAdminAccount());

        QVERIFY(!QFile::exists(key));
        QVERIFY(!HiCache::getInstance().contains(PrefKeys::adminPasswordKey));
        QCOMPARE(view.calls.size(), 3);
        QCOMPARE(view.calls.at(0), QStringLiteral("loading"));
        QVERIFY2(view.calls.at(1).startsWith(QStringLiteral(u"alert:错误/The administrator account was not saved: "))
                     && view.calls.at(1).contains(key),
                 qPrintable(view.calls.at(1)));
        QCOMPARE(view.calls.at(2), QStringLiteral("dismiss:0"));

        // The key comes back: the stored login reads as typed.
        QVERIFY(QFile::rename(key + QStringLiteral(".away"), key));
        const Result<LoginCredentialsModel> login =
            ServiceRegistry::instance().find<DbService>()->loginCredentialsDao().getLoginCredentials();
        QVERIFY(login);
        QCOMPARE(login.value().password, std::optional<QString>(kLoginPassword));
        services.stop();
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kSeedArgument) == 0)
        return seedLogin(argc, argv);
    QCoreApplication app(argc, argv);
    TestLostKeyAdminSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLostKeyAdminSave.moc"
