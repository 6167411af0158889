#include <QtTest>

#include <QTemporaryDir>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/ScanIpDao.h"
#include "core/security/SecretProtector.h"
#include "core/service/PlaceService.h"

#include <QSqlDatabase>

// The key file is gone while only the administrator password is stored protected: the first
// pool password saved afterwards must not make a new key that orphans it. Runs in a process
// of its own: the key is read once per run.
class TestLostAdminKey : public QObject
{
    Q_OBJECT

private slots:
    void newPasswordMakesNoKeyOverTheAdminPassword()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_lost_admin_key"));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        HiCache cache(dir.filePath(QStringLiteral("prefs.ini")));
        QVERIFY(cache.init().isOk());
        const QString sealed = QStringLiteral("sbox1:") + QString::fromLatin1(QByteArray(60, 'k').toBase64());
        QVERIFY(cache.setString(PrefKeys::adminUserKey, QStringLiteral("root")).isOk());
        QVERIFY(cache.setString(PrefKeys::adminPasswordKey, sealed).isOk());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lost-admin-key"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        ScanIpDao ipDao(db);
        FarmSettingsDocument document(cache);
        PlaceService service(cache, document, ipDao);
        service.initSetting();

        PoolModel pool{QStringLiteral("p1"), QStringLiteral("main"), QStringLiteral("w1"),
                       std::nullopt, std::nullopt, std::nullopt, QStringLiteral("new-secret")};
        QVERIFY(!service.addPool(pool));
        QVERIFY(!QFile::exists(SecretProtector::keyFilePath()));
        QCOMPARE(cache.get<QString>(PrefKeys::adminPasswordKey), std::optional<QString>(sealed));
    }
};

QTEST_GUILESS_MAIN(TestLostAdminKey)
#include "TestLostAdminKey.moc"
