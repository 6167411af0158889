/*
 * Seals and opens texts with SecretProtector and checks the stored form, the key file and the
 * handling of older or damaged values. Order counts: Qt Test runs the slots as declared, and
 * damagedKeyFileIsRefused must come first, on an emptied data folder, before a key is loaded. The
 * tests after it share the key made by the first successful protect. Refusals show both in the
 * returned Result and in the log, which is read through settledLog so that lines still on their
 * way are not missed.
 */
#include "core/security/SecretProtector.h"

#include "core/log/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace {

QString logText()
{
    // The path is relative to the working directory. A log that cannot be opened yet reads as
    // empty, so settledLog simply looks again.
    QFile file(QStringLiteral("app.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits until every line logged so far is in the file.
QString settledLog()
{
    // A fresh UUID cannot match a marker from an earlier call. Once it shows up in the file, the
    // lines logged before it are there too.
    const QString marker = QUuid::createUuid().toString();
    logger.i(marker);
    QString text;
    // The lambda keeps the text it tested, so the one returned is the one that held the marker.
    // After five seconds a warning is printed and the last text read is returned all the same.
    if (!QTest::qWaitFor([&] { return (text = logText()).contains(marker); }, 5000))
        qWarning("the log did not catch up");
    return text;
}

} // namespace

class TestSecretProtector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("test_secretprotector"));
        // The location is built from the two names above, so they are set first. The result is not
        // checked, since the folder need not exist yet.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }

    // Runs before any key is loaded: a damaged key file is refused and left in place.
    void damagedKeyFileIsRefused()
    {
        const QString path = SecretProtector::keyFilePath();
        // The folder was removed in initTestCase, and QFile does not create missing folders.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            // The inner block closes the file before protect runs, so the five bytes are on disk
            // and not in a write buffer.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("short");
        }
        const Result<QString> refused = SecretProtector::protect(QStringLiteral("pw"));
        QVERIFY(!refused);
        // Still the five bytes of "short": the file was not replaced by a fresh key.
        QCOMPARE(QFileInfo(path).size(), 5);
        QVERIFY(settledLog().contains(QStringLiteral("password protection: the key file %1 is damaged").arg(path)));
        // Clears the way for the tests that follow, whose first protect has to make a proper key.
        QVERIFY(QFile::remove(path));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("root-Pa55");
        QTest::newRow("chinese") << QStringLiteral(u"密码，123");
        // A password may itself begin with the mark; it must be sealed like any other and not be
        // taken for a value already protected.
        QTest::newRow("looks like a prefix") << QStringLiteral("sbox1:");
        QTest::newRow("long") << QString(5000, QLatin1Char('k'));
    }

    void roundTrips()
    {
        QFETCH(QString, plain);
        const Result<QString> sealed = SecretProtector::protect(plain);
        QVERIFY2(sealed, qPrintable(sealed.error()));
        QVERIFY(sealed.value() != plain);
        QVERIFY(SecretProtector::isProtected(sealed.value()));
        // Base64 has no colon, so only the prefix of the protected form can hold one.
        if (!plain.isEmpty() && !plain.contains(QLatin1Char(':')))
            QVERIFY(!sealed.value().contains(plain));
        const Result<QString> again = SecretProtector::protect(plain);
        QVERIFY(again.value() != sealed.value()); // a fresh nonce every time
        // Both sealed forms differ, yet each must open to the same text.
        QCOMPARE(SecretProtector::unprotect(sealed.value()).value(), plain);
        QCOMPARE(SecretProtector::unprotect(again.value()).value(), plain);
    }

    void keyFileIsTheOwnersAlone()
    {
        QVERIFY(SecretProtector::protect(QStringLiteral("x")));
        const QFileInfo key(SecretProtector::keyFilePath());
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        // Qt may report the current user's rights beside the owner's, so those two bits are masked
        // out. What is left must be exactly read and write for the owner; a single group or other
        // bit fails the test.
        QCOMPARE(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Values without a mark count as plain passwords and come back as they are. The rows with a
    // colon show that a colon alone does not make a mark.
    void plainOlderValueReadsUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("word") << QStringLiteral("admin");
        QTest::newRow("empty") << QString();
        QTest::newRow("prefix without colon") << QStringLiteral("sbox1");
        QTest::newRow("chinese") << QStringLiteral(u"旧密码");
        QTest::newRow("a colon inside") << QStringLiteral("pool:Pass");
        QTest::newRow("digits and a colon") << QStringLiteral("2024:winter");
        QTest::newRow("a head with a space after the colon") << QStringLiteral("user1: secret");
    }

    void plainOlderValueReadsUnchanged()
    {
        QFETCH(QString, stored);
        QVERIFY(!SecretProtector::isProtected(stored));
        const Result<QString> read = SecretProtector::unprotect(stored);
        QVERIFY(read);
        QCOMPARE(read.value(), stored);
    }

    void damagedValueIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        // The damaged rows below start from a value that really opens, so the damage alone
        // explains a refusal.
        const QString good = SecretProtector::protect(QStringLiteral("Zq7-hidden")).value();
        QString flipped = good;
        // The fifth character from the end closes the second-last base64 group. Padding can fill
        // only the last two places, so this is a data character; an A becomes B and all others
        // become A, so the text differs in any case.
        const qsizetype at = flipped.size() - 5;
        flipped[at] = flipped.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("prefix only") << QStringLiteral("sbox1:");
        QTest::newRow("not base64") << QStringLiteral("sbox1:!!!***");
        QTest::newRow("too short") << QStringLiteral("sbox1:") + QString::fromLatin1(QByteArray(10, 'a').toBase64());
        // Eight characters are two whole base64 groups, so the rest still decodes and the loss has
        // to be noticed in the sealed data.
        QTest::newRow("truncated") << good.left(good.size() - 8);
        QTest::newRow("one character changed") << flipped;
        QTest::newRow("other script") << QStringLiteral(u"sbox1:密码");
        // The sealed form under a mark that is not the current one is no older plain password.
        const QString body = good.mid(good.indexOf(QLatin1Char(':')) + 1);
        QTest::newRow("another version") << QStringLiteral("sbox2:") + body;
        QTest::newRow("a damaged mark") << QStringLiteral("sbax1:") + body;
        QTest::newRow("the mark in capitals") << QStringLiteral("SBOX1:") + body;
        QTest::newRow("another system's mark") << QStringLiteral("dpapi1:") + body;
        QTest::newRow("nonce alone") << QStringLiteral("sbox1:") + QString::fromLatin1(QByteArray(40, 'n').toBase64());
    }

    void damagedValueIsRefused()
    {
        QFETCH(QString, stored);
        const Result<QString> read = SecretProtector::unprotect(stored);
        QVERIFY(!read);
        QVERIFY(!read.error().isEmpty());
        const QString log = settledLog();
        QVERIFY(log.contains(QStringLiteral("password protection: ") + read.error()));
        // The secret must stay out of the log for every row. Looking before the log had settled
        // would prove nothing.
        QVERIFY(!log.contains(QStringLiteral("Zq7-hidden")));
    }
};

QTEST_GUILESS_MAIN(TestSecretProtector)
#include "TestSecretProtector.moc"
