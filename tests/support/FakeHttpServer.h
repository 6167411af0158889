#pragma once

#include "support/FakeHttpExchange.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QTcpServer;

// A small HTTP/1.1 server on one loopback address, for the miners' web interface in tests.
// It serves on a thread of its own, so blocking clients on worker threads and asynchronous
// ones on the test's thread both work. One route per method and path (the target without its
// query); an unknown path gets 404. Every request is journalled, routed or not. Each
// connection carries one exchange and is closed after the answer ("Connection: close").
//
//     FakeHttpServer web;
//     QVERIFY2(web.start(QStringLiteral("127.30.0.1")), qPrintable(web.error()));
//     web.route("GET", "/get_auth.cgi", FakeHttpResponse::plain(200, R"({"auth":"a","code":"0"})"));
//     ... QCOMPARE(web.journal().first().query.queryItemValue("num"), ...);
//
// A handler runs on the server's thread: it must not touch the test's objects unguarded.
class FakeHttpServer
{
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &request)>;

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    // Listens on `address` (a 127.x.y.z literal) and `port` (0: any free port). False when
    // the address is not on loopback or cannot be bound; error() says why. A server already
    // running is stopped first.
    bool start(const QString &address, quint16 port = 0);
    void stop();
    QString error() const;

    QString address() const;
    quint16 port() const;
    // "http://address:port".
    QString baseUrl() const;

    // Replaces the route of `method` and `path`; may be called while the server runs.
    void route(const QString &method, const QString &path, Handler handler);
    void route(const QString &method, const QString &path, const FakeHttpResponse &response);
    void clearRoutes();

    QList<FakeHttpRequest> journal() const;
    void clearJournal();

    // For the connections, on the server's thread: journals the request and gives the answer.
    FakeHttpResponse handle(const FakeHttpRequest &request);

private:
    struct Route
    {
        QString method;
        QString path;
        Handler handler;
    };

    mutable QMutex m_mutex;
    QList<Route> m_routes;
    QList<FakeHttpRequest> m_journal;

    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    QTcpServer *m_server = nullptr;
    QString m_address;
    quint16 m_port = 0;
    QString m_error;
};
