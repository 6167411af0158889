/*
 * Runs a listening socket and its connections under one context object on the server's own thread,
 * while start() and stop() run on the caller's thread and wait for it. Each accepted socket goes
 * to a FakeHttpConnection, and handle() journals a request and picks its route. The mutex guards
 * the routes and the journal, which both threads touch. Both outlive stop(), so a restarted server
 * answers as before.
 */
#include "FakeHttpServer.h"

#include "support/FakeHttpConnection.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

FakeHttpServer::FakeHttpServer() = default;

FakeHttpServer::~FakeHttpServer()
{
    stop();
}

bool FakeHttpServer::start(const QString &address, quint16 port)
{
    stop();
    m_error.clear();
    QHostAddress host;
    // The round trip refuses forms QHostAddress would read loosely (leading zeros, short forms).
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol || host.toString() != address
        || (host.toIPv4Address() >> 24) != 127) {
        m_error = address + QStringLiteral(" is not a loopback IPv4 literal");
        return false;
    }
    // The context has no parent, since Qt refuses to move an object with one to another thread.
    // What is created under it in the calls below belongs to the server's thread.
    m_context = std::make_unique<QObject>();
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // Blocking keeps the locals captured by reference alive, and makes m_server and m_error ready
    // to read once the call returns.
    QMetaObject::invokeMethod(
        m_context.get(),
        [&] {
            m_server = new QTcpServer(m_context.get());
            if (!m_server->listen(host, port)) {
                m_error = QStringLiteral("%1:%2: %3").arg(address).arg(port).arg(m_server->errorString());
                return;
            }
            QObject::connect(m_server, &QTcpServer::newConnection, m_context.get(), [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection())
                    new FakeHttpConnection(socket, this, m_context.get());
            });
        },
        Qt::BlockingQueuedConnection);
    if (!m_error.isEmpty()) {
        // stop() leaves m_error alone, so error() still tells why the start failed.
        stop();
        return false;
    }
    m_address = address;
    // For a requested port of 0 this is the port the system chose.
    m_port = m_server->serverPort();
    return true;
}

void FakeHttpServer::stop()
{
    if (!m_context)
        return;
    // Releasing first makes a second stop() a no-op. The blocking call below would deadlock on the
    // server's own thread, so a handler must not call stop().
    QObject *context = m_context.release();
    // The context and every connection under it go on their own thread.
    QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_server = nullptr;
    m_port = 0;
}

QString FakeHttpServer::error() const
{
    return m_error;
}

QString FakeHttpServer::address() const
{
    return m_address;
}

quint16 FakeHttpServer::port() const
{
    return m_port;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_address).arg(m_port);
}

void FakeHttpServer::route(const QString &method, const QString &path, Handler handler)
{
    const QMutexLocker lock(&m_mutex);
    // Removing before appending keeps at most one route for a method and path; both compare with
    // case.
    m_routes.removeIf([&](const Route &r) { return r.method == method && r.path == path; });
    m_routes.append(Route{method, path, std::move(handler)});
}

void FakeHttpServer::route(const QString &method, const QString &path, const FakeHttpResponse &response)
{
    route(method, path, [response](const FakeHttpRequest &) { return response; });
}

void FakeHttpServer::clearRoutes()
{
    const QMutexLocker lock(&m_mutex);
    m_routes.clear();
}

QList<FakeHttpRequest> FakeHttpServer::journal() const
{
    const QMutexLocker lock(&m_mutex);
    return m_journal;
}

void FakeHttpServer::clearJournal()
{
    const QMutexLocker lock(&m_mutex);
    m_journal.clear();
}

FakeHttpResponse FakeHttpServer::handle(const FakeHttpRequest &request)
{
    // The handler is copied out and runs after the lock is released, so it may itself call route()
    // or journal(), which take the same non-recursive mutex.
    Handler handler;
    {
        const QMutexLocker lock(&m_mutex);
        m_journal.append(request);
        for (const Route &r : std::as_const(m_routes)) {
            if (r.method == request.method && r.path == request.path)
                handler = r.handler;
        }
    }
    if (!handler)
        return FakeHttpResponse::plain(404, "not found");
    return handler(request);
}
