#include "FakeSettingView.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/log/OperatorAlerts.h"
#include "core/security/AdminAccount.h"
#include "core/security/SecretProtector.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "core/service/ServiceRegistry.h"
#include "settings/PcSettingController.h"
#include "settings/SettingsTestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <sodium.h>

#include <cstring>

namespace {

constexpr char kSeedArgument[] = "--seed";
constexpr char kCheckArgument[] = "--check";
const QString kApplication = QStringLiteral("foreign-secret-key");
const QString kPoolPassword = QStringLiteral("Pool-Pw-41");
const QString kLoginPassword = QStringLiteral("Web-Pw-41");
const AdminAccount kAdmin{QStringLiteral("root"), QStringLiteral("Admin-Pw-41")};

QString databaseName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logins.db"));
}

void fillPool(PcSettingController &controller, const QString &name, const QString &password)
{
    controller.poolNameController().setText(name);
    controller.poolWorkerController().setText(QStringLiteral("w.1"));
    controller.pool1Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3333"));
    controller.pool2Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3334"));
    controller.pool3Controller().setText(QStringLiteral("stratum+tcp://127.0.0.1:3335"));
    controller.poolPasswordController().setText(password);
}

void fillLogin(PcSettingController &controller, const QString &type, const QString &password)
{
    controller.changeLoginCredentialsMachineTypeValue(type);
    controller.usernameController().setText(QStringLiteral("root"));
    controller.passwordController().setText(password);
}

void fillAdmin(PcSettingController &controller, const AdminAccount &account)
{
    controller.adminUserController().setText(account.user);
    controller.adminPasswordController().setText(account.password);
}

// Run as a second process on the same profile, each step's failure its own exit code.
// Seeding: a pool, the maker's login and the administrator account, stored through the
// settings panels under a key made now.
int seed()
{
    SettingsTestServices services;
    if (!services.start({PrefKeys::settingKey, PrefKeys::poolSettingKey, PrefKeys::adminUserKey, PrefKeys::adminPasswordKey},
                        true, databaseName()))
        return 2;
    FakeSettingView view;
    PcSettingController controller;
    controller.setView(&view);
    controller.onInit();
    fillPool(controller, QStringLiteral("main"), kPoolPassword);
    if (!controller.addPool())
        return 3;
    fillLogin(controller, QStringLiteral("1"), kLoginPassword);
    if (!controller.doAddLoginCredentials())
        return 4;
    fillAdmin(controller, kAdmin);
    if (!controller.doSaveAdminAccount())
        return 5;
    services.stop();
    return 0;
}

// Checking, on a start with the right key back: every value reads as typed, and the operator
// hears of no key to restore.
int check()
{
    SettingsTestServices services;
    if (!services.start({}, false, databaseName()))
        return 2;
    const QList<PoolModel> pools = ServiceRegistry::instance().find<PlaceService>()->poolList();
    if (pools.size() != 1 || pools.first().password != std::optional<QString>(kPoolPassword))
        return 3;
    const Result<LoginCredentialsModel> login = ServiceRegistry::instance().find<DbService>()->loginCredentialsDao().getLoginCredentials();
    if (!login || login.value().password != std::optional<QString>(kLoginPassword))
        return 4;
    const Result<std::optional<AdminAccount>> admin = AdminAccountStore::load();
    if (!admin || !admin.value() || admin.value()->password != kAdmin.password)
        return 5;
    if (!OperatorAlerts::instance().takePending().isEmpty())
        return 6;
    services.stop();
    return 0;
}

int runChild(const char *argument)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(argument)});
    if (!child.waitForFinished(60000))
        return -1;
    return child.exitCode();
}

} // namespace

// The key file replaced by another 32-byte key while protected values are stored: nothing
// new is sealed under it, the saves are refused with the reason and the stored values stay
// as they are; with the right key back every value reads and no alert asks for it. A process
// keeps the key it found right, so the values are stored, and read back, by child processes.
class TestForeignSecretKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The preferences are opened only once the child has stored them (see below).
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(kApplication);
        QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(data.removeRecursively());
        QVERIFY(data.mkpath(QStringLiteral(".")));
    }

    void foreignKeySealsNothingAndTheRightKeyReadsAll()
    {
        QCOMPARE(runChild(kSeedArgument), 0);
        const QString key = SecretProtector::keyFilePath();
        const QString rightKey = key + QStringLiteral(".right");
        QVERIFY(QFile::rename(key, rightKey));
        QVERIFY(sodium_init() >= 0);
        QByteArray foreign(32, '\0');
        randombytes_buf(foreign.data(), size_t(foreign.size()));
        {
            QFile file(key);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(foreign), foreign.size());
        }

        // What the child stored, as the files hold it.
        QVERIFY(SettingsTestServices::prepareProcess(kApplication));
        const HiCache &cache = HiCache::getInstance();
        SettingsTestServices services;
        QVERIFY(services.start({}, false, databaseName()));
        const QString pools = cache.rawText(PrefKeys::poolSettingKey);
        const QString adminPassword = cache.rawText(PrefKeys::adminPasswordKey);
        const QStringList logins = storedLoginPasswords(services);
        QVERIFY(SecretProtector::containsProtected(pools));
        QVERIFY(SecretProtector::isProtected(adminPassword));
        QCOMPARE(logins.size(), 1);
        QVERIFY(SecretProtector::isProtected(logins.first()));
        // One alert names every kind of value that cannot be read.
        const QStringList raised = OperatorAlerts::instance().takePending();
        QCOMPARE(raised.size(), 1);
        for (const QString &kind : {QStringLiteral("the pool presets main"), QStringLiteral("the login credentials"),
                                    QStringLiteral("the administrator account"), key})
            QVERIFY2(raised.first().contains(kind), qPrintable(raised.first()));

        FakeSettingView view;
        PcSettingController controller;
        controller.setView(&view);
        controller.onInit();
        const QString reason = QStringLiteral("the key file %1 does not open the protected passwords already stored").arg(key);
        fillPool(controller, QStringLiteral("second"), QStringLiteral("New-Pool-Pw"));
        QVERIFY(!controller.addPool());
        fillLogin(controller, QStringLiteral("2"), QStringLiteral("New-Web-Pw"));
        QVERIFY(!controller.doAddLoginCredentials());
        fillAdmin(controller, AdminAccount{QStringLiteral("root"), QStringLiteral("New-Admin-Pw")});
        QVERIFY(!controller.doSaveAdminAccount());
        const QStringList alerts = view.calls.filter(QStringLiteral("alert:"));
        QCOMPARE(alerts.size(), 3);
        for (const QString &alert : alerts)
            QVERIFY2(alert.contains(reason), qPrintable(alert));

        QCOMPARE(cache.rawText(PrefKeys::poolSettingKey), pools);
        QCOMPARE(cache.rawText(PrefKeys::adminPasswordKey), adminPassword);
        QCOMPARE(storedLoginPasswords(services), logins);
        QCOMPARE(QFile(key).size(), 32);
        services.stop();

        // The right key back: the next start reads every value and raises no alert.
        QVERIFY(QFile::remove(key));
        QVERIFY(QFile::rename(rightKey, key));
        QCOMPARE(runChild(kCheckArgument), 0);
    }

private:
    static QStringList storedLoginPasswords(const SettingsTestServices &services)
    {
        QSqlQuery query(services.database());
        QStringList passwords;
        if (!query.exec(QStringLiteral("SELECT password FROM tb_login_credentials ORDER BY id")))
            return {QStringLiteral("unreadable")};
        while (query.next())
            passwords.append(query.value(0).toString());
        return passwords;
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && (std::strcmp(argv[1], kSeedArgument) == 0 || std::strcmp(argv[1], kCheckArgument) == 0)) {
        if (!SettingsTestServices::prepareProcess(kApplication))
            return 1;
        return std::strcmp(argv[1], kSeedArgument) == 0 ? seed() : check();
    }
    TestForeignSecretKey test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestForeignSecretKey.moc"
