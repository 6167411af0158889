/*
 * Checks the steps of a miner's web login without a network. The request address, the reading of
 * the one-time value, the token made from it and the login page are plain functions compared with
 * fixed texts. The last test covers the files that hold such pages: WebLoginPages writes them and
 * removes them after a time or when it is destroyed itself. Timeouts are shortened before the
 * first test runs.
 */
#include "core/util/Timeouts.h"
#include "miner/web/MinerWebLogin.h"
#include "miner/web/WebLoginPages.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestMinerWebLogin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots. The shorter times have to be in place before a
    // page is written, as the last test waits at most five seconds for its removal.
    void initTestCase() { Timeouts::shortenForTests(); }

    void roundNumUrl()
    {
        QCOMPARE(MinerWebLogin::roundNumUrl(QStringLiteral("127.0.0.5"), 1718000000123),
                 QStringLiteral("http://127.0.0.5/get_auth.cgi?num=1718000000123"));
    }

    // The object is found inside other text, its white space removed and a comma before the
    // closing brace dropped; "auth" and "code" must both be texts.
    void parseRoundNum_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("auth"); // empty: fails
        // An empty error with an empty auth means that just the common prefix of the message is
        // checked.
        QTest::addColumn<QString>("error");
        const QString prefix = QStringLiteral(u"获取随机数时发生错误: ");
        QTest::newRow("plain") << 200 << QByteArray("{\"auth\":\"a1b2\",\"code\":\"0\"}") << "a1b2" << QString();
        // White space goes even inside the quotes, so "x y" is read as "xy". The text around the
        // braces is ignored, and "200" is accepted as a code just like "0".
        QTest::newRow("spread with trailing comma")
            << 200 << QByteArray("ok: {\n\t\"auth\" : \"x y\",\r\n  \"code\": \"200\" ,\n} trailing text")
            << "xy" << QString();
        // The body is valid, but the status alone makes the reading fail.
        QTest::newRow("status") << 500 << QByteArray("{\"auth\":\"a\",\"code\":\"0\"}") << QString()
                                << prefix + QStringLiteral(u"获取随机数失败，状态码: 500");
        QTest::newRow("code absent") << 200 << QByteArray("{\"auth\":\"a\"}") << QString() << QString();
        QTest::newRow("code a number") << 200 << QByteArray("{\"auth\":\"a\",\"code\":0}") << QString() << QString();
        QTest::newRow("auth a number") << 200 << QByteArray("{\"auth\":5,\"code\":\"0\"}") << QString() << QString();
        QTest::newRow("no object") << 200 << QByteArray("<html>nothing</html>") << QString() << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("{auth:a}") << QString() << QString();
    }

    void parseRoundNum()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, auth);
        QFETCH(QString, error);
        const Result<QString> result = MinerWebLogin::parseRoundNum(status, body);
        // An empty auth column stands for an expected failure, so this line settles which of the
        // two branches below applies.
        QCOMPARE(result.isOk(), !auth.isEmpty());
        if (result) {
            QCOMPARE(result.value(), auth);
            return;
        }
        QVERIFY(result.error().startsWith(QStringLiteral(u"获取随机数时发生错误: ")));
        if (!error.isEmpty())
            QCOMPARE(result.error(), error);
    }

    // The one-time value followed by the first 24 hexadecimal characters of SHA-256 over the
    // password's UTF-8 bytes; an empty password is hashed too.
    void loginToken_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("admin") << "admin" << "8c6976e5b5410415bde908bd";
        QTest::newRow("empty") << "" << "e3b0c44298fc1c149afbf4c8";
        // Two characters of three bytes each and one digit make seven bytes to hash. Another
        // encoding of the password would give a different digest.
        QTest::newRow("utf-8") << QStringLiteral(u"密码1") << "c9375970facabc19e66cd2f4";
    }

    void loginToken()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        QCOMPARE(MinerWebLogin::passwordDigest(password), digest);
        QCOMPARE(MinerWebLogin::loginToken(QStringLiteral("R42"), password), QStringLiteral("R42") + digest);
        // The query follows the host directly, with no slash between them.
        QCOMPARE(MinerWebLogin::tokenUrl(QStringLiteral("127.0.0.5"), QStringLiteral("R42") + digest),
                 QStringLiteral("http://127.0.0.5?auth=R42") + digest);
    }

    void autoLoginPageEscapesValues()
    {
        // The values hold characters that would end an attribute or open a tag. The password also
        // ends in %1, which has to reach the page unchanged and not be taken for a placeholder.
        const QString page = MinerWebLogin::autoLoginPage(QStringLiteral("127.0.0.5"), QStringLiteral("ad\"min"),
                                                          QStringLiteral("<p&ss\">%1"));
        // The ampersand has to be escaped before the other characters; done last, it would turn
        // &quot; into &amp;quot;.
        const QStringList expected{
            QStringLiteral("<form id=\"autoLoginForm\" action=\"http://127.0.0.5/dashboard.cgi\" method=\"post\">"),
            QStringLiteral("<input type=\"hidden\" name=\"username\" value=\"ad&quot;min\">"),
            QStringLiteral("<input type=\"hidden\" name=\"password\" value=\"&lt;p&amp;ss&quot;&gt;%1\">"),
            QStringLiteral("document.getElementById(\"autoLoginForm\").submit(); }, 50);"),
        };
        for (const QString &part : expected)
            QVERIFY2(page.contains(part), qPrintable(part));
        QVERIFY(!page.contains(QStringLiteral("<p&")));
    }

    // Each page is a new owner-only file, removed after its lifetime or with its keeper.
    void pagesAreOwnerOnlyAndRemoved()
    {
        // Held by pointer so that the keeper can be destroyed in the middle of the test.
        auto pages = std::make_unique<WebLoginPages>();
        const Result<QString> first = pages->write(QStringLiteral("<html>1</html>"));
        const Result<QString> second = pages->write(QStringLiteral("<html>2</html>"));
        QVERIFY2(first && second, qPrintable(first.error() + second.error()));
        QVERIFY(first.value() != second.value());
        for (const QString &path : {first.value(), second.value()}) {
            const QFileInfo info(path);
            QVERIFY(info.fileName().startsWith(QStringLiteral("varnel_tarsio_miner_Z48_")));
            QVERIFY(info.fileName().endsWith(QStringLiteral(".html")));
            // The User flags repeat the rights of the current user and are masked out. What
            // remains must be the owner's read and write rights, with nothing for group or others.
            QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
        QFile file(first.value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<html>1</html>"));
        file.close();

        // The waiting macro keeps the event loop running, which timers need in order to fire. Both
        // files must go, and the keeper must drop their paths too.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(first.value()) && !QFile::exists(second.value()), 5000);
        QVERIFY(pages->paths().isEmpty());

        const Result<QString> third = pages->write(QStringLiteral("<html>3</html>"));
        QVERIFY(third && QFile::exists(third.value()));
        // The third page is checked right after its keeper is gone, so the removal here comes from
        // the destructor and not from the end of its lifetime.
        pages.reset();
        QVERIFY(!QFile::exists(third.value()));
    }
};

QTEST_GUILESS_MAIN(TestMinerWebLogin)
#include "TestMinerWebLogin.moc"
