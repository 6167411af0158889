/*
 * Exercises a scriptable HTTP server over real loopback sockets with Qt's own client, and its
 * request parser directly on byte strings. One server, started before the first test, serves the
 * routing, time-out and clean-up tests; its routes and journal are emptied before each test, so
 * journal indices and sizes count from zero. Most requests go through a helper that runs the event
 * loop until the reply has finished, so a test's requests are journalled in the order it makes
 * them.
 */
#include "support/FakeHttpConnection.h"
#include "support/FakeHttpServer.h"

#include <QAbstractEventDispatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <memory>

namespace {

const QString kAddress = QStringLiteral("127.131.0.1");

// Holds what a test needs of a reply after the reply itself is deleted. A default one (status 0,
// NoError) is what fetch returns when it gives up waiting, so status tells whether an answer came.
struct Answer
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Answer fetch(QNetworkAccessManager &manager, const QByteArray &method, const QString &url, const QByteArray &body = {})
{
    QNetworkRequest request{QUrl(url)};
    // Shorter than the 10 s wait below, so a stalled transfer ends as a finished reply carrying an
    // error, not as a default Answer.
    request.setTransferTimeout(5000);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    // The reply is owned here and deleted on both return paths; its data is copied out first.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return {};
    // Without an HTTP response the attribute is an invalid QVariant, which toInt() turns into 0.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
}

} // namespace

class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, first; a failure here keeps the tests from running against a server
    // that is not listening.
    void initTestCase()
    {
        QVERIFY2(m_server.start(kAddress), qPrintable(m_server.error()));
        QVERIFY(m_server.port() != 0);
    }

    // QtTest runs this before each test and each data row. Without it the journal sizes of 3 and 1
    // checked below would include earlier requests.
    void init()
    {
        m_server.clearRoutes();
        m_server.clearJournal();
    }

    void refusesAddressesOffLoopback_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("all interfaces") << QStringLiteral("0.0.0.0");
        QTest::newRow("leading zero") << QStringLiteral("127.0.0.01");
        QTest::newRow("name") << QStringLiteral("localhost");
    }

    void refusesAddressesOffLoopback()
    {
        QFETCH(QString, address);
        // A server of its own, so a refused start cannot disturb the shared one.
        FakeHttpServer server;
        QVERIFY(!server.start(address));
        QVERIFY(!server.error().isEmpty());
    }

    // Routes by method and path, the query aside; everything is journalled, unknown paths too.
    void routesAndJournals()
    {
        m_server.route(QStringLiteral("GET"), QStringLiteral("/a.cgi"), FakeHttpResponse::plain(200, "alpha"));
        // A handler builds the answer from the request. It shares its path with the GET route, so
        // the 201 and the echoed body show that the method picked the route.
        m_server.route(QStringLiteral("POST"), QStringLiteral("/a.cgi"), [](const FakeHttpRequest &request) {
            return FakeHttpResponse::plain(201, "got " + request.body);
        });
        QNetworkAccessManager manager;
        const QString base = m_server.baseUrl();

        const Answer get = fetch(manager, "GET", base + QStringLiteral("/a.cgi?num=17&x=y"));
        QCOMPARE(get.status, 200);
        QCOMPARE(get.body, QByteArray("alpha"));
        const Answer post = fetch(manager, "POST", base + QStringLiteral("/a.cgi"), "payload");
        QCOMPARE(post.status, 201);
        QCOMPARE(post.body, QByteArray("got payload"));
        QCOMPARE(fetch(manager, "GET", base + QStringLiteral("/missing")).status, 404);

        const QList<FakeHttpRequest> journal = m_server.journal();
        QCOMPARE(journal.size(), 3);
        QCOMPARE(journal.at(0).method, QStringLiteral("GET"));
        // The target keeps the query as sent, while the path is cut at the question mark.
        QCOMPARE(journal.at(0).target, QStringLiteral("/a.cgi?num=17&x=y"));
        QCOMPARE(journal.at(0).path, QStringLiteral("/a.cgi"));
        QCOMPARE(journal.at(0).query.queryItemValue(QStringLiteral("num")), QStringLiteral("17"));
        QCOMPARE(journal.at(1).body, QByteArray("payload"));
        QCOMPARE(journal.at(1).header("content-type"), QByteArray("text/plain"));
        QCOMPARE(journal.at(2).path, QStringLiteral("/missing"));
    }

    void silentRouteTimesTheClientOut()
    {
        FakeHttpResponse silent;
        silent.answer = FakeHttpResponse::Answer::Never;
        m_server.route(QStringLiteral("GET"), QStringLiteral("/slow"), silent);
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/slow"))};
        // The client gives up after 200 ms; the 5 s below only bounds the test.
        request.setTransferTimeout(200);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        // The one entry shows that the request did arrive, so the client timed out on a missing
        // answer and not on a failed connection.
        QCOMPARE(m_server.journal().size(), 1);
    }

    // An ended connection leaves no timer behind on the server's thread, where the handler runs.
    void endedConnectionsLeaveNothingOnTheThread()
    {
        // instance() without an argument is the dispatcher of the calling thread, so the count has
        // to be taken inside the handler and sent back as text.
        m_server.route(QStringLiteral("GET"), QStringLiteral("/count"), [](const FakeHttpRequest &) {
            return FakeHttpResponse::plain(200, QByteArray::number(QAbstractEventDispatcher::instance()->children().size()));
        });
        QNetworkAccessManager manager;
        const QString url = m_server.baseUrl() + QStringLiteral("/count");
        const Answer first = fetch(manager, "GET", url);
        QCOMPARE(first.status, 200);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(fetch(manager, "GET", url).status, 200);
        // This is the 22nd request: if each one before it had left one object behind, the body
        // would read 21 more than the first.
        QCOMPARE(fetch(manager, "GET", url).body, first.body);
    }

    // Requests cut anywhere wait for the rest; bodies by length or in chunks.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // False means that parse returns no value and the caller has to wait for more bytes.
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("head cut") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << false << QString() << QByteArray();
        QTest::newRow("no body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true << "GET" << QByteArray();
        QTest::newRow("body cut") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc") << false << QString()
                                  << QByteArray();
        QTest::newRow("body by length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde") << true
                                        << "POST" << QByteArray("abcde");
        // The chunks of 3 and 2 bytes join into the five of "abcde"; the chunk of size 0 ends the
        // body.
        QTest::newRow("chunked") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
                                 << true << "POST" << QByteArray("abcde");
        QTest::newRow("chunk cut") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab") << false
                                   << QString() << QByteArray();
        // Complete although unusable: more bytes would not mend it, so parse returns a request
        // with an empty method instead of waiting.
        QTest::newRow("malformed") << QByteArray("NONSENSE\r\n\r\n") << true << QString() << QByteArray();
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        const auto request = FakeHttpConnection::parse(bytes);
        QCOMPARE(request.has_value(), complete);
        // A mismatch has already left the test above, so this skips just the rows that expect no
        // request.
        if (request) {
            QCOMPARE(request->method, method);
            QCOMPARE(request->body, body);
        }
    }

private:
    FakeHttpServer m_server;
};

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "TestFakeHttpServer.moc"
