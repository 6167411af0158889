/*
 * Answers one HTTP request per connection. onReadyRead() gathers bytes and parses the whole buffer
 * anew until a request is complete or malformed, the server turns it into a response, and answer()
 * sends that normally or misbehaves as the response asks. parse() has three outcomes that its
 * caller must keep apart: nothing means more bytes are needed, an empty method means a bad
 * request, anything else is a request to handle.
 */
#include "FakeHttpConnection.h"

#include "support/FakeHttpServer.h"
#include "support/FloodWriter.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// A client that never closes is dropped after this long.
constexpr int kLifetimeMs = 120000;

// Codes not listed here still get a phrase, so the status line keeps its three parts.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The decoded body of a chunked transfer starting at `from`, once its last chunk is in.
std::optional<QByteArray> dechunk(const QByteArray &bytes, qsizetype from)
{
    QByteArray body;
    qsizetype at = from;
    while (true) {
        // For "5\r\nhello\r\n0\r\n\r\n" the first line says 5, five bytes are taken, the line end
        // after them is passed over, and the size 0 ends the body.
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal, and anything after a semicolon is an extension to ignore. A
        // size that cannot be read gives an empty body, not the "more bytes needed" answer, so the
        // connection does not wait for data that would not help.
        const qsizetype size = bytes.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return QByteArray();
        at = lineEnd + 2;
        if (size == 0)
            return body;
        if (bytes.size() < at + size + 2)
            return std::nullopt;
        body += bytes.mid(at, size);
        at += size + 2;
    }
}

} // namespace

// The first match wins, whatever its case. An absent header and an empty one look the same to the
// caller.
QByteArray FakeHttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FakeHttpConnection::FakeHttpConnection(QTcpSocket *socket, FakeHttpServer *server, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_server(server)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::onReadyRead);
    // A member, so it ends with the connection instead of lingering on the thread.
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &QObject::deleteLater);
    m_lifetime.start(kLifetimeMs);
}

std::optional<FakeHttpRequest> FakeHttpConnection::parse(const QByteArray &bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimmed()
    // removes.
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return FakeHttpRequest{};

    FakeHttpRequest request;
    request.method = QString::fromLatin1(requestLine.at(0));
    request.target = QString::fromLatin1(requestLine.at(1));
    const qsizetype question = request.target.indexOf(QLatin1Char('?'));
    // Without a question mark the position is -1 and left() returns the whole target. "/a?x=1"
    // gives the path "/a" and the query "x=1".
    request.path = request.target.left(question);
    if (question >= 0)
        request.query = QUrlQuery(request.target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon and one with nothing before it.
        if (colon <= 0)
            return FakeHttpRequest{};
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headEnd + 4;
    // Looked at before Content-Length, because chunked framing takes precedence when a request
    // carries both.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        const auto body = dechunk(bytes, bodyStart);
        if (!body)
            return std::nullopt;
        request.body = *body;
        return request;
    }
    // Starts as true since a missing length skips the conversion that would set it; such a request
    // has an empty body.
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0)
        return FakeHttpRequest{};
    if (bytes.size() < bodyStart + length)
        return std::nullopt;
    // Bytes beyond the stated length are left out.
    request.body = bytes.mid(bodyStart, length);
    return request;
}

// The length is taken from the body itself. "Connection: close" matches answer(), which
// disconnects after one response.
QByteArray FakeHttpConnection::serialize(const FakeHttpResponse &response)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    bytes += "Content-Type: " + response.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + response.body;
}

void FakeHttpConnection::onReadyRead()
{
    m_received += m_socket->readAll();
    if (m_answered)
        return;
    const auto request = parse(m_received);
    if (!request)
        return;
    // Set before the server is asked, so bytes that arrive during a delayed answer cannot start a
    // second one.
    m_answered = true;
    if (request->method.isEmpty()) {
        answer(FakeHttpResponse::plain(400, "bad request"));
        return;
    }
    // The server handles the request on arrival; the delay holds back just the answer. The
    // response is copied into the timer's function because this local is gone by then, and the
    // timer is dropped if the connection is deleted first.
    const FakeHttpResponse response = m_server->handle(*request);
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, [this, response] { answer(response); });
    else
        answer(response);
}

void FakeHttpConnection::answer(const FakeHttpResponse &response)
{
    switch (response.answer) {
    case FakeHttpResponse::Answer::Never:
        // The socket stays open and silent until the client leaves or the lifetime ends.
        return;
    case FakeHttpResponse::Answer::CloseAtOnce:
        // Discards anything unsent and closes without waiting.
        m_socket->abort();
        deleteLater();
        return;
    case FakeHttpResponse::Answer::Reset:
        FloodWriter::reset(m_socket);
        deleteLater();
        return;
    case FakeHttpResponse::Answer::EndlessChunks:
        // The chunk size is hexadecimal: 1000 stands for the 4096 bytes that follow. No chunk of
        // size 0 is among them, so the body has no end.
        FloodWriter::repeat(m_socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                            "1000\r\n" + QByteArray(0x1000, 'c') + "\r\n");
        return;
    case FakeHttpResponse::Answer::EndlessHeaders:
        // The blank line that would end the headers is missing, so the client keeps reading header
        // lines.
        FloodWriter::repeat(m_socket, "HTTP/1.1 200 OK\r\n", "X-Filler: " + QByteArray(1000, 'h') + "\r\n");
        return;
    case FakeHttpResponse::Answer::Normal:
        break;
    }
    m_socket->write(serialize(response));
    // Closes after the written bytes have gone out; the disconnected signal then deletes this
    // object.
    m_socket->disconnectFromHost();
}
