#include "miner/net/HttpClient.h"
#include "miner/net/HttpUrl.h"

#include "core/util/Timeouts.h"
#include "support/FloodWriter.h"

#include "ProcStatus.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// This executable's block of loopback addresses (see tests/support/README.md).
const QString kHost = QStringLiteral("127.120.0.1");

// A server that plays one part per connection: it reads whole requests (head and the body
// its Content-Length gives) and then answers, stays silent, or closes; or it never reads.
class ScriptedPeer : public QObject
{
public:
    enum class Play {
        Answer,
        Silent,        // reads the request, never answers
        CloseOnRequest, // reads the request, then closes without a word
        CloseAtOnce,
        NeverRead,
        Reset,          // reads the request, then resets the connection
        EndlessChunks,  // reads the request, then a chunked reply that never ends
        EndlessHeaders, // reads the request, then header lines without end
        EndlessTinyHeaders, // reads the request, then "a:b" header lines without end
    };

    Play play = Play::Answer;
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    QList<QByteArray> requests;
    int connections = 0;

    ScriptedPeer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen() { return m_server.listen(QHostAddress(kHost), 0); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path = QStringLiteral("/x")) const
    {
        return QStringLiteral("http://%1:%2%3").arg(kHost).arg(port()).arg(path);
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            m_sockets.emplace_back(socket);
            if (play == Play::CloseAtOnce) {
                socket->abort();
                continue;
            }
            if (play == Play::NeverRead) {
                // Qt would otherwise drain the kernel's buffer into its own.
                socket->setReadBufferSize(1);
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!completeRequest(*buffer))
                    return;
                requests.append(*buffer);
                buffer->clear();
                if (play == Play::Answer) {
                    socket->write(response);
                    socket->disconnectFromHost();
                } else if (play == Play::CloseOnRequest) {
                    socket->abort();
                } else if (play == Play::Reset) {
                    FloodWriter::reset(socket);
                } else if (play == Play::EndlessChunks) {
                    FloodWriter::repeat(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                        "4000\r\n" + QByteArray(0x4000, 'c') + "\r\n");
                } else if (play == Play::EndlessHeaders) {
                    FloodWriter::repeat(socket, "HTTP/1.1 200 OK\r\n", "X-Filler: " + QByteArray(4000, 'h') + "\r\n");
                } else if (play == Play::EndlessTinyHeaders) {
                    FloodWriter::repeat(socket, "HTTP/1.1 200 OK\r\n", "a:b\r\n");
                }
            });
        }
    }

    static bool completeRequest(const QByteArray &data)
    {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
        const auto match = length.match(QString::fromLatin1(data.left(headEnd)));
        const qint64 bodyLength = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        return data.size() >= headEnd + 4 + bodyLength;
    }

    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

// Limits that no exchange here reaches, however busy the machine; a test that waits for a
// time-out makes that one limit short.
constexpr int kPatientMs = 30000;
constexpr int kShortMs = 400;

HttpClient::Options patientOptions(int maxRetries = 0)
{
    HttpClient::Options options = HttpClient::Options::uniform(kPatientMs);
    options.maxRetries = maxRetries;
    options.retryGapMs = 20;
    return options;
}

// Sends on the test's own thread and waits for the outcome.
HttpOutcome sendAndWait(const HttpClient &client, const HttpRequest &request)
{
    std::optional<HttpOutcome> outcome;
    QObject context;
    client.sendAsync(&context, request, [&](const HttpOutcome &o) { outcome = o; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 4 * kPatientMs))
        return HttpOutcome::fail(HttpFailure::Kind::Other, QStringLiteral("test: no outcome"));
    return *outcome;
}

QByteArray bodyOf(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Timeouts::shortenForTests();
        QVERIFY(m_peer.listen());
    }

    void init()
    {
        m_peer.play = ScriptedPeer::Play::Answer;
        m_peer.response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        m_peer.requests.clear();
        m_peer.connections = 0;
    }

    // Only http with an IPv4 literal of decimal octets; nothing is resolved or connected.
    void refusesOtherUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("name") << QStringLiteral("http://localhost/x");
        QTest::newRow("short form") << QStringLiteral("http://127.1/x");
        QTest::newRow("https") << QStringLiteral("https://127.120.0.1/x");
        QTest::newRow("user info") << QStringLiteral("http://user@127.120.0.1/x");
        QTest::newRow("bad port") << QStringLiteral("http://127.120.0.1:99999/x");
        QTest::newRow("ipv6") << QStringLiteral("http://[::1]/x");
        QTest::newRow("empty") << QString();
    }
    void refusesOtherUrls()
    {
        QFETCH(QString, url);
        QVERIFY(!HttpUrl::parse(url));
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions(3)), HttpRequest::get(url));
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure().kind, HttpFailure::Kind::InvalidRequest);
        QCOMPARE(m_peer.connections, 0);
    }

    // Octets are decimal even with a leading zero; the URL sent is the plain form.
    void urlsAsSent()
    {
        QCOMPARE(HttpUrl::parse(QStringLiteral("http://127.120.0.010:81/a?b=1"))->toString(),
                 QStringLiteral("http://127.120.0.10:81/a?b=1"));
        QCOMPARE(HttpUrl::parse(QStringLiteral("HTTP://127.120.0.1"))->toString(), QStringLiteral("http://127.120.0.1:80"));
    }

    void minerUrlUsesTheMinerPort()
    {
        QCOMPARE(HttpUrl::minerUrl(QStringLiteral("127.120.0.9"), QStringLiteral("/upload")),
                 QStringLiteral("http://127.120.0.9/upload"));
        HttpUrl::setMinerPort(8080);
        QCOMPARE(HttpUrl::minerUrl(QStringLiteral("127.120.0.9"), QStringLiteral("/upload")),
                 QStringLiteral("http://127.120.0.9:8080/upload"));
        HttpUrl::setMinerPort(80);
    }

    // Every status is a response, a redirect included, and a redirect is not followed.
    void statusesAreResponses_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << 200 << QByteArray("hello");
        QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204 << QByteArray();
        QTest::newRow("302") << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.120.0.2/elsewhere\r\nContent-Length: 0\r\n\r\n")
                             << 302 << QByteArray();
        QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope") << 404 << QByteArray("nope");
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nbad") << 500 << QByteArray("bad");
        QTest::newRow("no length, close") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close") << 200
                                          << QByteArray("until close");
        QTest::newRow("chunked, trailer") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                        "5;x=y\r\nhello\r\n1\r\n \r\nA\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n")
                                          << 200 << QByteArray("hello 0123456789");
        QTest::newRow("continue first") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
                                        << 200 << QByteArray("ok");
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 3\n\nabc") << 200 << QByteArray("abc");
    }
    void statusesAreResponses()
    {
        QFETCH(QByteArray, response);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_peer.response = response;
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions(3)), HttpRequest::get(m_peer.url()));
        QVERIFY2(outcome, qPrintable(outcome.failure().text));
        QCOMPARE(outcome.response().status, status);
        QCOMPARE(outcome.response().body, body);
        QCOMPARE(m_peer.connections, 1);
        if (status == 302)
            QCOMPARE(outcome.response().header("location"), QByteArray("http://127.120.0.2/elsewhere"));
    }

    // What goes out: method, path, the caller's headers, the body, and an uncompressed reply asked for.
    void requestAsSent()
    {
        HttpRequest request = HttpRequest::post(m_peer.url(QStringLiteral("/login?x=1")), "a=1&b=2",
                                                "application/x-www-form-urlencoded");
        request.headers.append(qMakePair(QByteArray("X-Extra"), QByteArray("yes")));
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions()), request);
        QVERIFY2(outcome, qPrintable(outcome.failure().text));
        QCOMPARE(m_peer.requests.size(), 1);
        const QByteArray sent = m_peer.requests.first();
        QVERIFY2(sent.startsWith("POST /login?x=1 HTTP/1.1\r\n"), sent.constData());
        QVERIFY(sent.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
        QVERIFY(sent.contains("\r\nX-Extra: yes\r\n"));
        QVERIFY(sent.contains("\r\nAccept-Encoding: identity\r\n"));
        QCOMPARE(bodyOf(sent), QByteArray("a=1&b=2"));
    }

    // The file goes out as the one field of a multipart form, byte for byte.
    void uploadIsMultipart()
    {
        QByteArray content(300000, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 7 % 251);
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions()),
                                                HttpRequest::postFile(m_peer.url(QStringLiteral("/upload")),
                                                                      {"file", content, QStringLiteral("fw.tfw")}));
        QVERIFY2(outcome, qPrintable(outcome.failure().text));
        QCOMPARE(m_peer.requests.size(), 1);
        const QByteArray sent = m_peer.requests.first();
        const QRegularExpression boundary(QStringLiteral("\r\nContent-Type: multipart/form-data; boundary=\"?([^\"\r]+)\"?\r\n"));
        const auto match = boundary.match(QString::fromLatin1(sent.left(sent.indexOf("\r\n\r\n") + 2)));
        QVERIFY2(match.hasMatch(), sent.left(400).constData());
        const QByteArray marker = "--" + match.captured(1).toLatin1();
        const QByteArray body = bodyOf(sent);
        QVERIFY(body.startsWith(marker + "\r\n"));
        QVERIFY(body.endsWith("\r\n" + marker + "--\r\n"));
        const QByteArray part = body.mid(marker.size() + 2, body.size() - 2 * marker.size() - 8);
        const qsizetype partHeadEnd = part.indexOf("\r\n\r\n");
        QVERIFY(part.left(partHeadEnd).contains("form-data; name=\"file\"; filename=\"fw.tfw\""));
        QCOMPARE(part.mid(partHeadEnd + 4), content);
    }

    // Each limit is a timer that ends the exchange; time-outs and connection errors are
    // tried again (a fresh request each time), nothing else is.
    void failuresAndRetries_data()
    {
        QTest::addColumn<int>("play");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("requests"); // whole requests the peer read, per try
        using P = ScriptedPeer::Play;
        using K = HttpFailure::Kind;
        QTest::newRow("receive time-out") << int(P::Silent) << 0 << int(K::ReceiveTimeout) << 1;
        QTest::newRow("closed at once") << int(P::CloseAtOnce) << 0 << int(K::Connection) << 0;
        QTest::newRow("closed after the request") << int(P::CloseOnRequest) << 0 << int(K::Connection) << 1;
        // An upload is sent whole again on every try.
        QTest::newRow("upload closed after the request") << int(P::CloseOnRequest) << 200000 << int(K::Connection) << 1;
        // The peer reads nothing, so a body far larger than the socket buffers stalls.
        QTest::newRow("send time-out") << int(P::NeverRead) << 64 * 1024 * 1024 << int(K::SendTimeout) << 0;
    }
    void failuresAndRetries()
    {
        QFETCH(int, play);
        QFETCH(int, bodyBytes);
        QFETCH(int, kind);
        QFETCH(int, requests);
        m_peer.play = static_cast<ScriptedPeer::Play>(play);
        HttpRequest request = HttpRequest::get(m_peer.url());
        if (bodyBytes > 0)
            request = HttpRequest::postFile(m_peer.url(QStringLiteral("/upload")), {"file", QByteArray(bodyBytes, 'f'), QStringLiteral("fw.tfw")});
        HttpClient::Options options = patientOptions(3);
        if (kind == int(HttpFailure::Kind::ReceiveTimeout))
            options.receiveTimeoutMs = kShortMs;
        if (kind == int(HttpFailure::Kind::SendTimeout))
            options.sendTimeoutMs = kShortMs;
        const HttpOutcome outcome = sendAndWait(HttpClient(options), request);
        QVERIFY(!outcome);
        QCOMPARE(int(outcome.failure().kind), kind);
        // Four tries, one connection each: nothing sends the request again within a try. The
        // peer may take the last try's connection and request after the outcome came.
        QTRY_COMPARE(m_peer.connections, 4);
        QTRY_COMPARE(m_peer.requests.size(), 4 * requests);
        for (const QByteArray &sent : std::as_const(m_peer.requests))
            QVERIFY(sent.size() > bodyBytes);
    }

    // Nothing accepts the connection: the connect limit ends each try.
    void connectTimeout()
    {
        QTcpServer full;
        full.setListenBacklogSize(0);
        QVERIFY(full.listen(QHostAddress(kHost), 0));
        full.pauseAccepting();
        // Fill the backlog so further handshakes go unanswered.
        std::vector<std::unique_ptr<QTcpSocket>> fill;
        for (int i = 0; i < 4; ++i) {
            fill.push_back(std::make_unique<QTcpSocket>());
            fill.back()->connectToHost(QHostAddress(kHost), full.serverPort());
        }
        QTest::qWait(100);
        const QString url = QStringLiteral("http://%1:%2/x").arg(kHost).arg(full.serverPort());
        HttpClient::Options options = patientOptions(1);
        options.connectTimeoutMs = kShortMs;
        const HttpOutcome outcome = sendAndWait(HttpClient(options), HttpRequest::get(url));
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure().kind, HttpFailure::Kind::ConnectTimeout);
    }

    void refusedAndNotRepeatedFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("kind");
        QTest::newRow("refused") << QStringLiteral("http://127.120.0.7:9/x") << QString() << int(HttpFailure::Kind::Connection);
        QTest::newRow("upload refused") << QStringLiteral("http://127.120.0.7:9/x") << QStringLiteral("fw.tfw")
                                        << int(HttpFailure::Kind::Connection);
    }
    void refusedAndNotRepeatedFailures()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        QFETCH(int, kind);
        const HttpRequest request = fileName.isEmpty() ? HttpRequest::get(url) : HttpRequest::postFile(url, {"file", "image", fileName});
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions(3)), request);
        QVERIFY(!outcome);
        QCOMPARE(int(outcome.failure().kind), kind);
        QVERIFY(!outcome.failure().text.isEmpty());
    }

    // A body past the bound ends the exchange; it is not tried again.
    void replyBound()
    {
        const QByteArray body(5000, 'x');
        m_peer.response = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body;
        HttpClient::Options options = patientOptions(3);
        options.maxReplyBytes = 4999;
        const HttpOutcome tooLarge = sendAndWait(HttpClient(options), HttpRequest::get(m_peer.url()));
        QVERIFY(!tooLarge);
        QCOMPARE(tooLarge.failure().kind, HttpFailure::Kind::ReplyTooLarge);
        QCOMPARE(m_peer.connections, 1);
        options.maxReplyBytes = 5000;
        const HttpOutcome fits = sendAndWait(HttpClient(options), HttpRequest::get(m_peer.url()));
        QVERIFY(fits);
        QCOMPARE(fits.response().body, body);
    }

    // A reset before the reply is a connection error in words, tried four times in all,
    // one connection each.
    void resetIsTriedFourTimes()
    {
        m_peer.play = ScriptedPeer::Play::Reset;
        const HttpOutcome outcome = sendAndWait(HttpClient(patientOptions(3)), HttpRequest::get(m_peer.url()));
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure().kind, HttpFailure::Kind::Connection);
        QVERIFY2(outcome.failure().text.contains(QLatin1String("connection reset"), Qt::CaseInsensitive),
                 qPrintable(outcome.failure().text));
        QCOMPARE(m_peer.connections, 4);
        QTRY_COMPARE(m_peer.requests.size(), 4);
    }

    // The head and the body are bounded while they arrive, chunked or not: a peer that
    // streams without end, or announces more than the bound, ends the exchange at once,
    // with the reason, and it is not tried again.
    void boundsWhileArriving_data()
    {
        QTest::addColumn<int>("play");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("reason");
        using P = ScriptedPeer::Play;
        QTest::newRow("endless chunks") << int(P::EndlessChunks) << QByteArray() << QStringLiteral("Reply larger than");
        QTest::newRow("endless headers") << int(P::EndlessHeaders) << QByteArray() << QStringLiteral("Reply headers larger than");
        QTest::newRow("huge chunk announced") << int(P::Answer)
                                              << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\nab")
                                              << QStringLiteral("Reply larger than");
        QTest::newRow("huge length announced") << int(P::Answer) << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nab")
                                               << QStringLiteral("Reply larger than");
    }
    void boundsWhileArriving()
    {
        QFETCH(int, play);
        QFETCH(QByteArray, response);
        QFETCH(QString, reason);
        m_peer.play = static_cast<ScriptedPeer::Play>(play);
        if (!response.isEmpty())
            m_peer.response = response;
        // A bound of its own, so the stream reaches it well within the limits.
        HttpClient::Options options = HttpClient::Options::uniform(15000);
        options.maxRetries = 3;
        options.maxReplyBytes = 300000;
        const qint64 peakBefore = ProcStatus::value("VmHWM");
        const HttpOutcome outcome = sendAndWait(HttpClient(options), HttpRequest::get(m_peer.url()));
        QVERIFY(!outcome);
        QCOMPARE(outcome.failure().kind, HttpFailure::Kind::ReplyTooLarge);
        QVERIFY2(outcome.failure().text.startsWith(reason), qPrintable(outcome.failure().text));
        QCOMPARE(m_peer.connections, 1);
        QVERIFY(ProcStatus::value("VmHWM") - peakBefore < 50 * 1024);
    }

    // Header lines are bounded in number too: twenty exchanges at once against a stream of
    // tiny lines, each refused with the reason, cost the process next to nothing.
    void headerLinesAreBounded()
    {
        m_peer.play = ScriptedPeer::Play::EndlessTinyHeaders;
        const HttpClient client(HttpClient::Options::uniform(15000));
        // Measured from here: the peak of earlier tests would hide any growth below it.
        QVERIFY(ProcStatus::resetPeak());
        const qint64 residentBefore = ProcStatus::value("VmRSS");
        QVERIFY(residentBefore > 0);
        constexpr int kExchanges = 20;
        std::vector<std::optional<HttpOutcome>> outcomes(kExchanges);
        QObject context;
        for (auto &outcome : outcomes)
            client.sendAsync(&context, HttpRequest::get(m_peer.url()), [&outcome](const HttpOutcome &o) { outcome = o; });
        QVERIFY(QTest::qWaitFor(
            [&] { return std::all_of(outcomes.cbegin(), outcomes.cend(), [](const auto &o) { return o.has_value(); }); }, 30000));
        for (const auto &outcome : outcomes) {
            QVERIFY(!*outcome);
            QCOMPARE(outcome->failure().kind, HttpFailure::Kind::ReplyTooLarge);
            QCOMPARE(outcome->failure().text, QStringLiteral("Reply headers more than 100 lines"));
        }
        QCOMPARE(m_peer.connections, kExchanges);
#ifndef __SANITIZE_ADDRESS__
        // Not under the address sanitizer: its quarantine holds freed memory back on purpose.
        const qint64 grownKb = ProcStatus::value("VmHWM") - residentBefore;
        QVERIFY2(grownKb < 50 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grownKb)));
#endif
    }

    // On a worker thread the blocking form ends promptly when the thread is asked to stop.
    void blockingFormOnAWorker()
    {
        const HttpClient client(patientOptions());
        HttpOutcome answered = HttpOutcome::fail(HttpFailure::Kind::Other, {});
        std::unique_ptr<QThread> thread(QThread::create([&] { answered = client.send(HttpRequest::get(m_peer.url())); }));
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), kPatientMs);
        QVERIFY(answered);
        QCOMPARE(answered.response().body, QByteArray("ok"));

        m_peer.play = ScriptedPeer::Play::Silent;
        HttpClient::Options patient = HttpClient::Options::uniform(60000);
        const HttpClient slow(patient);
        HttpOutcome stopped = HttpOutcome::ok({});
        thread.reset(QThread::create([&] { stopped = slow.send(HttpRequest::get(m_peer.url())); }));
        thread->start();
        QTRY_COMPARE(m_peer.requests.size(), 1);
        thread->requestInterruption();
        // Long before the exchange's own limits.
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        QVERIFY(!stopped);
        QCOMPARE(stopped.failure().kind, HttpFailure::Kind::Stopped);
    }

    // A caller that goes away hears nothing, and its exchange ends.
    void contextGone()
    {
        m_peer.play = ScriptedPeer::Play::Silent;
        bool called = false;
        auto context = std::make_unique<QObject>();
        HttpClient(HttpClient::Options::uniform(60000)).sendAsync(context.get(), HttpRequest::get(m_peer.url()),
                                                                   [&](const HttpOutcome &) { called = true; });
        QTRY_COMPARE(m_peer.requests.size(), 1);
        context.reset();
        QTest::qWait(200);
        QVERIFY(!called);
    }

private:
    ScriptedPeer m_peer;
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "TestHttpClient.moc"
