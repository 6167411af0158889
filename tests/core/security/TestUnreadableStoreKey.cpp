#include "core/db/LoginCredentialsDao.h"
#include "core/security/SecretProtector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <sodium.h>

// A key file of unknown origin while the login table cannot be read and no other store holds a
// protected value: the table may hold passwords under another key, so nothing is sealed under
// this one until it is read. Runs in a process of its own: the key is taken once per run.
class TestUnreadableStoreKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_unreadable_store_key"));
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QVERIFY(sodium_init() >= 0);
        QByteArray key(32, '\0');
        randombytes_buf(key.data(), size_t(key.size()));
        const QString path = SecretProtector::keyFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(key), key.size());
    }

    void unreadableTableKeepsTheKeyUnproven()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logins"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        const LoginCredentialsDao logins(db);
        // The table gone from under the store: its rows cannot be read.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE tb_login_credentials RENAME TO elsewhere")));

        const Result<QString> refused = SecretProtector::protect(QStringLiteral("Pw-Unread-1"));
        QVERIFY(!refused);
        QCOMPARE(refused.error(), QStringLiteral("the key file %1 cannot be checked: stored passwords cannot be read")
                                      .arg(SecretProtector::keyFilePath()));

        // Readable again and empty: nothing stored is lost under the key, which is then taken.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("ALTER TABLE elsewhere RENAME TO tb_login_credentials")));
        const Result<QString> sealed = SecretProtector::protect(QStringLiteral("Pw-Unread-2"));
        QVERIFY2(sealed.isOk(), qPrintable(sealed.error()));
        QCOMPARE(SecretProtector::unprotect(sealed.value()).value(), QStringLiteral("Pw-Unread-2"));
    }
};

QTEST_GUILESS_MAIN(TestUnreadableStoreKey)
#include "TestUnreadableStoreKey.moc"
