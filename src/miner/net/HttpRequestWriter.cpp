/*
 * Turns a request into a list of byte pieces ready to be sent in order. The body pieces are made
 * first, because the head has to state their total length, and the head is then put in front. Each
 * call makes a new multipart boundary, so writing the same upload twice gives different bytes
 * around the same content.
 */
#include "HttpRequestWriter.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Headers the writer sets itself; a caller's own would contradict them.
bool isWriterHeader(const QByteArray &name)
{
    for (const char *own : {"Host", "Connection", "Content-Length", "Transfer-Encoding"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A CR or LF inside a name or value would end the header line early and turn the rest into lines
// of its own.
bool isClean(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n');
}

bool hasHeader(const HttpRequest &request, const char *name)
{
    return std::any_of(request.headers.cbegin(), request.headers.cend(),
                       [name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// A form field's quoted value may not carry a quote or a line break.
QByteArray quotedFormValue(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

QByteArray randomBoundary()
{
    // Sixteen random bytes become 32 hex digits. The content is not searched for the boundary; its
    // randomness is what makes a clash practically impossible.
    QByteArray random(16, '\0');
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return "dorvik-boundary-" + random.toHex();
}

} // namespace

QList<QByteArray> HttpRequestWriter::pieces(const HttpRequest &request, const QUrl &url)
{
    QList<QByteArray> body;
    QByteArray contentType;
    if (request.upload) {
        const HttpUpload &upload = *request.upload;
        const QByteArray boundary = randomBoundary();
        contentType = "multipart/form-data; boundary=" + boundary;
        // The part's head, the content and the closing boundary stay separate pieces, so the
        // content is not joined into a new buffer.
        body.append("--" + boundary + "\r\nContent-Disposition: form-data; name=" + quotedFormValue(QString::fromUtf8(upload.fieldName))
                    + "; filename=" + quotedFormValue(upload.fileName)
                    + "\r\nContent-Type: application/octet-stream\r\n\r\n");
        body.append(upload.content);
        body.append("\r\n--" + boundary + "--\r\n");
    } else if (!request.body.isEmpty()) {
        body.append(request.body);
    }
    // Counts the multipart framing as well as the content, as Content-Length must cover everything
    // after the head.
    qint64 length = 0;
    for (const QByteArray &piece : std::as_const(body))
        length += piece.size();

    const QByteArray method = request.method.toUpper();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    // The request line needs a path, so a URL that ends after its host asks for "/".
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const int port = url.port(80);
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + url.host().toLatin1();
    // The default port is left out of Host; port 8080 gives ":8080" after the host.
    if (port != 80)
        head += ':' + QByteArray::number(port);
    head += "\r\n";
    for (const auto &[name, value] : request.headers) {
        // Such headers are dropped without an error. For an upload this includes the caller's
        // Content-Type, which could not know the boundary.
        if (isWriterHeader(name) || !isClean(name) || !isClean(value) || (request.upload && name.compare("Content-Type", Qt::CaseInsensitive) == 0))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    // Replies are taken as they come, never inflated: ask for them plain.
    if (!hasHeader(request, "Accept-Encoding"))
        head += "Accept-Encoding: identity\r\n";
    head += "Connection: close\r\n";
    // A POST or PUT without a body still says "Content-Length: 0", so the server does not wait for
    // one; a GET without a body sends no length.
    if (length > 0 || method == "POST" || method == "PUT")
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "\r\n";

    body.prepend(head);
    return body;
}
