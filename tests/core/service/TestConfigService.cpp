/*
 * Drives ConfigService against a real preference store and small HTTP servers on the loopback
 * address, covering the saved language and theme, a language switch and the home-page probe. The
 * probe's callback says only that it has ended, so success and failure are told apart by the
 * failure line in app.log. Tests that read the log therefore delete it first, then wait for a line
 * or allow time for one that must not come. The servers live in the test's own thread and answer
 * only while it spins the event loop.
 */
#include "AppLog.h"
#include "ProcStatus.h"
#include "core/cache/HiCache.h"
#include "core/cache/PrefKeys.h"
#include "core/i18n/Translator.h"
#include "core/service/ConfigService.h"
#include "core/util/Timeouts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

QString logText()
{
    QFile file(QStringLiteral("app.log"));
    // The file is missing after a test has deleted it and until the next line is written, so this
    // counts as an empty log.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A log line holding `text` appears (the log is written in the background).
bool logContains(const QString &text)
{
    // Up to 100 looks, 20 ms apart: a line has about two seconds to appear.
    for (int i = 0; i < 100; ++i) {
        if (logText().contains(text))
            return true;
        // Waits with the event loop running, so timers and sockets of this thread go on meanwhile.
        QTest::qWait(20);
    }
    return false;
}

// One probe run to its end.
void probe(ConfigService &service)
{
    bool finished = false;
    service.network([&finished]() { finished = true; });
    // Passing this says that the probe ended, not that it succeeded. A time-out marks the test as
    // failed but leaves only this helper.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
}

} // namespace

class TestConfigService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before a service is built, so that a wait on a silent server ends within the ten
        // seconds that probe allows.
        Timeouts::shortenForTests();
        QCoreApplication::setOrganizationName(QStringLiteral("DorvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("TestConfigService"));
        QVERIFY(HiCache::preInit().isOk());
    }

    void init()
    {
        // Runs before each data row too, so a row starts with neither preference stored and the
        // interface in English.
        QVERIFY(HiCache::getInstance().remove(PrefKeys::i18nKey));
        QVERIFY(HiCache::getInstance().remove(PrefKeys::themeModeKey));
        Translator::instance().setLanguage(QStringLiteral("en"));
    }

    void savedLanguageSetsTheInterface_data()
    {
        QTest::addColumn<QString>("stored"); // "-": nothing stored
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("logged");
        QTest::newRow("nothing stored") << QStringLiteral("-") << QStringLiteral("en") << false;
        QTest::newRow("empty text") << QString() << QStringLiteral("en") << false;
        QTest::newRow("zh") << QStringLiteral("zh") << QStringLiteral("zh") << true;
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("en") << true;
    }

    void savedLanguageSetsTheInterface()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(bool, logged);
        // An empty text is a case of its own that has to be stored, so "nothing stored" needs a
        // different sign.
        if (stored != QLatin1String("-"))
            QVERIFY(HiCache::getInstance().setString(PrefKeys::i18nKey, stored));
        // Starts from the other language: for "nothing stored", English must be set actively, and
        // an initLocale that did nothing would leave "zh" and fail.
        Translator::instance().setLanguage(QStringLiteral("zh"));
        QFile::remove(QStringLiteral("app.log"));

        ConfigService service(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        service.initLocale();

        QCOMPARE(Translator::instance().language(), language);
        // The Chinese text is itself the lookup key: it comes back unchanged in "zh" and as
        // "Settings" in "en".
        QCOMPARE(Translator::instance().translate(QStringLiteral(u"设置")),
                 language == QLatin1String("zh") ? QStringLiteral(u"设置") : QStringLiteral("Settings"));
        if (logged) {
            QVERIFY(logContains(QStringLiteral(u"初始化语言完毕 ") + stored));
        } else {
            // The absence of a line cannot be waited for, so the background writer gets 300 ms
            // before the single look.
            QTest::qWait(300);
            QVERIFY(!logText().contains(QStringLiteral(u"初始化语言完毕")));
        }
    }

    void savedThemeMode_data()
    {
        QTest::addColumn<QString>("stored"); // "-": nothing stored
        // The modes are compared as int so that -1 can stand for an empty optional; this relies on
        // no enumerator being negative.
        QTest::addColumn<int>("mode");       // -1: none
        QTest::newRow("nothing stored") << QStringLiteral("-") << -1;
        QTest::newRow("light") << QStringLiteral("light") << int(ConfigService::ThemeMode::Light);
        QTest::newRow("dark") << QStringLiteral("dark") << int(ConfigService::ThemeMode::Dark);
        QTest::newRow("system") << QStringLiteral("system") << int(ConfigService::ThemeMode::System);
        // An unknown word leaves the mode empty; it is not mapped to one of the three.
        QTest::newRow("unreadable") << QStringLiteral("purple") << -1;
    }

    void savedThemeMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        if (stored != QLatin1String("-"))
            QVERIFY(HiCache::getInstance().setString(PrefKeys::themeModeKey, stored));
        ConfigService service(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        service.getTheme();
        if (mode < 0)
            QVERIFY(!service.themeMode().has_value());
        else
            QCOMPARE(int(service.themeMode().value()), mode);
    }

    void unreachableHomePageIsOnlyLogged()
    {
        QFile::remove(QStringLiteral("app.log"));
        // The test counts on nothing listening on this port. The callback given to init must still
        // run, so a failed probe does not hold up the start.
        const QString address = QStringLiteral("http://127.0.0.1:9/");
        ConfigService service{QUrl(address)};
        bool done = false;
        service.init([&done]() { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // The search text ends with the space after the address; whatever reason follows it is
        // left unchecked.
        QVERIFY(logContains(QStringLiteral(u"请求网络失败:") + address + QLatin1Char(' ')));
    }

    void silentHomePageGivesUpAfterTheTimeOut()
    {
        // Accepts the connection and never answers.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // Takes the connection over without reading from it or answering. The sockets belong to
        // the server and go with it at the end of the test.
        connect(&server, &QTcpServer::newConnection, this, [&]() { held.append(server.nextPendingConnection()); });
        // listen was given no port, so the system picks a free one and the address can be built
        // only now.
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        QFile::remove(QStringLiteral("app.log"));

        ConfigService service{QUrl(address)};
        probe(service);
        QVERIFY(logContains(QStringLiteral(u"请求网络失败:") + address + QLatin1Char(' ')));
    }

    // A page of 64 MiB: only its status counts, so the check reads it to its end holding no
    // more than its bound at a time, however fast the page arrives.
    void floodingHomePageCostsNoMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here");
#endif
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The handlers below hold this by reference, so it has to outlive the sockets' traffic.
        // Sending one block 64 times also spares the server from holding the page itself.
        const QByteArray chunk(1024 * 1024, 'x');
        static constexpr int kChunks = 64;
        connect(&server, &QTcpServer::newConnection, this, [&]() {
            QTcpSocket *socket = server.nextPendingConnection();
            // Shared, because copies of feed sit in two connections and must count down the same
            // number after this handler has returned.
            auto left = std::make_shared<int>(kChunks);
            const auto feed = [socket, &chunk, left]() {
                // Adds a block only while less than one is waiting, so fewer than 2 MiB are queued
                // here (at most 1048575 + 1048576 bytes). The server runs in the measured process,
                // and queueing the whole page would count as the probe's memory.
                while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size()) {
                    socket->write(chunk);
                    --*left;
                }
            };
            // Keeps the page moving: whenever the socket has passed on some bytes, feed tops it up
            // until no block is left.
            connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            connect(socket, &QTcpSocket::readyRead, socket, [socket, feed]() {
                socket->readAll();
                // The length comes to 67108864 bytes, exactly the 64 blocks, so the client knows
                // where the page ends although the connection stays open.
                socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: ")
                              + QByteArray::number(qint64(kChunks) * 1024 * 1024) + "\r\n\r\n");
                feed();
            });
        });
        // Time for the whole page on a loaded machine: the check ends by reading it, not by
        // its deadline.
        const Timeouts saved = Timeouts::current();
        // A copy with just the probe's deadline changed. It must be in force before network is
        // called, and the saved values go back afterwards so that later tests keep their short
        // limits.
        Timeouts patient = saved;
        patient.homeProbeMs = 60000;
        Timeouts::replace(patient);
        QFile::remove(QStringLiteral("app.log"));
        // Without the reset, the peak could stem from an earlier test and not from this probe.
        QVERIFY(ProcStatus::resetPeak());
        const qint64 residentBefore = ProcStatus::value("VmRSS") * 1024;
        // Without a real starting figure the growth computed below would mean nothing.
        QVERIFY(residentBefore > 0);

        ConfigService service{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()))};
        bool finished = false;
        service.network([&finished]() { finished = true; });
        // Waits ten seconds beyond the probe's own deadline, so an expired probe ends by itself
        // and shows up in the log check.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 70000);
        Timeouts::replace(saved);
        // Uses the peak and not the current size, so memory taken and freed again during the probe
        // counts too.
        const qint64 growth = ProcStatus::value("VmHWM") * 1024 - residentBefore;
        // A probe that gave up early would also use little memory, so its success has to be shown
        // before the growth says anything.
        QVERIFY2(!AppLog::settled().contains(QStringLiteral(u"请求网络失败:")), qPrintable(logText()));
        // The bound, the network layer's own buffers and its thread: far below the page.
        constexpr qint64 kBesideBound = 8 * 1024 * 1024;
        // A probe that kept the whole page would grow by about 64 MiB.
        QVERIFY2(growth < ConfigService::probeBufferBytes + kBesideBound,
                 qPrintable(QStringLiteral("peak grew by %1 bytes").arg(growth)));
    }

    void errorStatusIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("failure");
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK") << false;
        QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content") << false;
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found") << true;
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error") << true;
    }

    void errorStatusIsAFailure()
    {
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, failure);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [&]() {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, statusLine]() {
                // No answer goes out until the blank line that ends the request's headers has been
                // seen.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // The zero length makes the reply complete without a body, so the status line is
                // what decides the row.
                socket->write(statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the waiting bytes are sent, so the reply is not cut off.
                socket->disconnectFromHost();
            });
        });
        const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        QFile::remove(QStringLiteral("app.log"));

        ConfigService service{QUrl(address)};
        probe(service);
        if (failure) {
            QVERIFY(logContains(QStringLiteral(u"请求网络失败:") + address + QLatin1Char(' ')));
        } else {
            QTest::qWait(300);
            // Searches without the address, so a failure line for any address would be noticed.
            QVERIFY(!logText().contains(QStringLiteral(u"请求网络失败")));
        }
    }

    void localeUpdateStoresSwitchesAndLogs()
    {
        QFile::remove(QStringLiteral("app.log"));
        ConfigService service(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        int changes = 0;
        connect(&Translator::instance(), &Translator::languageChanged, this, [&changes]() { ++changes; });

        service.onLocaleUpdate(QStringLiteral("zh"));

        QCOMPARE(HiCache::getInstance().get<QString>(PrefKeys::i18nKey).value_or(QString()), QStringLiteral("zh"));
        QCOMPARE(Translator::instance().language(), QStringLiteral("zh"));
        // init set English, so this switch is a real change. At least one signal is required; the
        // exact number is left open.
        QVERIFY(changes >= 1);
        QVERIFY(logContains(QStringLiteral(u"切换语言 zh")));
    }
};

QTEST_GUILESS_MAIN(TestConfigService)
#include "TestConfigService.moc"
