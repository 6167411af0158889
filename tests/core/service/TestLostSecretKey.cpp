#include <QtTest>

#include <QTemporaryDir>

#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/constant/FarmSettingsDocument.h"
#include "core/db/LoginCredentialsDao.h"
#include "core/db/ScanIpDao.h"
#include "core/security/SecretProtector.h"
#include "core/log/OperatorAlerts.h"
#include "core/service/PlaceService.h"
#include "core/service/UnreadablePasswords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sodium.h>

namespace {

// A pool list as stored by an earlier run, its password protected under a key now lost.
QString storedPools()
{
    const QString sealed = QStringLiteral("sbox1:") + QString::fromLatin1(QByteArray(60, 'k').toBase64());
    return QStringLiteral(R"([{"id":"p1","name":"main","worker":"w1","pool1":null,"pool2":null,"pool3":null,"password":"%1"}])")
        .arg(sealed);
}

QString storedPassword(const QString &list, const QString &id)
{
    const QJsonArray pools = QJsonDocument::fromJson(list.toUtf8()).array();
    for (const QJsonValue &pool : pools) {
        if (pool.toObject().value(QStringLiteral("id")).toString() == id)
            return pool.toObject().value(QStringLiteral("password")).toString();
    }
    return {};
}

} // namespace

// The key file is gone, or replaced, while a protected pool password is stored. Runs in a
// process of its own: the key is read once per run.
class TestLostSecretKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_lost_secret_key"));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QVERIFY(m_dir.isValid());
        m_cache = std::make_unique<HiCache>(m_dir.filePath(QStringLiteral("prefs.ini")));
        QVERIFY(m_cache->init().isOk());
        QVERIFY(m_cache->setString(PrefKeys::poolSettingKey, storedPools()).isOk());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lost-key"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        m_ipDao = std::make_unique<ScanIpDao>(m_db);
        // A login table that cannot be read, beside the pool preset.
        m_logins = std::make_unique<LoginCredentialsDao>(m_db);
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE tb_login_credentials")));
    }

    // No key file: an error the operator sees, naming the preset and the logins the table may
    // hold, no new key, the stored value untouched, and a new password cannot be stored under
    // a key that would orphan the old one.
    void missingKeyIsAnErrorAndMakesNoKey()
    {
        const QString original = storedPassword(storedPools(), QStringLiteral("p1"));
        makeService();
        const QStringList alerts = OperatorAlerts::instance().takePending();
        QCOMPARE(alerts.size(), 1);
        for (const QString &named : {SecretProtector::keyFilePath(), QStringLiteral("the pool presets main"),
                                     QStringLiteral("the login credentials")})
            QVERIFY2(alerts.first().contains(named), qPrintable(alerts.first()));
        QCOMPARE(m_service->poolList().size(), 1);
        QVERIFY(!m_service->poolList().first().password);

        PoolModel other{QStringLiteral("p2"), QStringLiteral("second"), QStringLiteral("w2"),
                        std::nullopt, std::nullopt, std::nullopt, QStringLiteral("new-secret")};
        QVERIFY(!m_service->addPool(other));
        PoolModel renamed = m_service->poolList().first();
        renamed.name = QStringLiteral("renamed");
        QVERIFY(m_service->editPool(renamed).isOk());
        QVERIFY(!QFile::exists(SecretProtector::keyFilePath()));
        QCOMPARE(storedPassword(stored(), QStringLiteral("p1")), original);
        QVERIFY(!stored().contains(QStringLiteral("new-secret")));
    }

    // Another key in the file: the old value still cannot be read, saves keep it as stored,
    // and no new password is sealed under a key that opens none of the stored ones.
    void replacedKeyKeepsTheStoredValue()
    {
        const QString original = storedPassword(stored(), QStringLiteral("p1"));
        QVERIFY(sodium_init() >= 0);
        QByteArray key(32, '\0');
        randombytes_buf(key.data(), size_t(key.size()));
        QFile file(SecretProtector::keyFilePath());
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(key), key.size());
        file.close();

        makeService();
        QVERIFY(!m_service->poolList().first().password);
        PoolModel other{QStringLiteral("p2"), QStringLiteral("second"), QStringLiteral("w2"),
                        std::nullopt, std::nullopt, std::nullopt, QStringLiteral("new-secret")};
        const Result<void> added = m_service->addPool(other);
        QVERIFY(!added);
        QVERIFY2(added.error().contains(QStringLiteral("does not open the protected passwords already stored")),
                 qPrintable(added.error()));
        PoolModel renamed = m_service->poolList().first();
        renamed.name = QStringLiteral("renamed2");
        QVERIFY(m_service->editPool(renamed).isOk());
        QCOMPARE(storedPassword(stored(), QStringLiteral("p1")), original);
        QVERIFY(!stored().contains(QStringLiteral("\"second\"")));
        QCOMPARE(QFile(SecretProtector::keyFilePath()).size(), key.size());

        makeService();
        QCOMPARE(m_service->poolList().size(), 1);
    }

private:
    void makeService()
    {
        m_service.reset();
        m_document = std::make_unique<FarmSettingsDocument>(*m_cache);
        m_service = std::make_unique<PlaceService>(*m_cache, *m_document, *m_ipDao);
        m_service->initSetting();
        UnreadablePasswords::raiseAlert(*m_service, m_logins.get());
    }
    QString stored() const { return m_cache->get<QString>(PrefKeys::poolSettingKey).value_or(QString()); }

    QTemporaryDir m_dir;
    std::unique_ptr<HiCache> m_cache;
    std::unique_ptr<FarmSettingsDocument> m_document;
    QSqlDatabase m_db;
    std::unique_ptr<ScanIpDao> m_ipDao;
    std::unique_ptr<LoginCredentialsDao> m_logins;
    std::unique_ptr<PlaceService> m_service;
};

QTEST_GUILESS_MAIN(TestLostSecretKey)
#include "TestLostSecretKey.moc"
