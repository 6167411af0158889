/*
 * Plays the upload page of a board on top of a FakeHttpServer with a single POST route. The
 * server's thread calls answer(), which splits the form with multipartParts(), records the file
 * part and builds the reply from the current behaviour. The test's side changes that behaviour and
 * reads the uploads, so the mutex guards both. Refusal is done by stopping the server itself, not
 * by an answer.
 */
#include "FakeUpgradeWeb.h"

#include "support/FirmwareReceiver.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {

QByteArray boundaryOf(const QByteArray &contentType)
{
    // The value ends at a quote or a semicolon, so both boundary=xyz and boundary="xyz" give xyz.
    static const QRegularExpression pattern(QStringLiteral(R"re(boundary="?([^";]+)"?)re"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// A parameter of a Content-Disposition header ("name", "filename"), without its quotes.
QString dispositionParameter(const QByteArray &headers, const QString &name)
{
    // The parameter must follow a semicolon or the start of the text; otherwise a search for
    // "name" could also match inside "filename".
    const QRegularExpression pattern(QStringLiteral(R"re((?:^|;)\s*%1="([^"]*)")re").arg(name), QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray &line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith("content-disposition:"))
            continue;
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(trimmed.mid(trimmed.indexOf(':') + 1)));
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

} // namespace

FakeUpgradeWeb::FakeUpgradeWeb(Kind kind)
    : m_kind(kind)
{
}

QString FakeUpgradeWeb::path() const
{
    return m_kind == Kind::Antminer ? QStringLiteral("/cgi-bin/upgrade.cgi") : QStringLiteral("/upload");
}

bool FakeUpgradeWeb::start(const QString &address, quint16 port)
{
    m_address = address;
    m_port = port;
    // The route is in place before the server listens, so the first request already finds it. It
    // survives a stop, which is why setBehaviour() can restart without adding it again.
    m_server.route(QStringLiteral("POST"), path(), [this](const FakeHttpRequest &request) { return answer(request); });
    return m_server.start(address, port);
}

bool FakeUpgradeWeb::setBehaviour(const FakeUploadBehaviour &behaviour)
{
    bool wasRefusing = false;
    {
        const QMutexLocker lock(&m_mutex);
        wasRefusing = m_behaviour.refuse;
        m_behaviour = behaviour;
    }
    // The lock is released by now on purpose: stop() waits for the server's thread, and a running
    // answer() may be waiting for this same mutex.
    if (behaviour.refuse && !wasRefusing)
        m_server.stop();
    if (!behaviour.refuse && wasRefusing)
        return m_server.start(m_address, m_port);
    return true;
}

QList<FakeUpload> FakeUpgradeWeb::uploads() const
{
    const QMutexLocker lock(&m_mutex);
    return m_uploads;
}

void FakeUpgradeWeb::clearUploads()
{
    const QMutexLocker lock(&m_mutex);
    m_uploads.clear();
    // This takes the server's mutex while holding this one. The reverse order does not occur,
    // because handle() releases its mutex before it calls answer().
    m_server.clearJournal();
}

QList<QPair<QByteArray, QByteArray>> FakeUpgradeWeb::multipartParts(const QByteArray &contentType, const QByteArray &body)
{
    QList<QPair<QByteArray, QByteArray>> parts;
    const QByteArray boundary = boundaryOf(contentType);
    if (!contentType.toLower().startsWith("multipart/form-data") || boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    // For boundary xyz, the body "--xyz", line break, headers, blank line, "abc", line break,
    // "--xyz--" gives one part whose content is "abc".
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(at, 2) != "\r\n")
            return {};
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        // A blank line found beyond the next delimiter belongs to a later part, so this one has no
        // complete head. Any such flaw discards the parts already read too.
        if (headEnd < 0 || next < 0 || headEnd > next)
            return {};
        parts.append({body.mid(at, headEnd - at), body.mid(headEnd + 4, next - headEnd - 4)});
        // Skipping the two line-break bytes puts the position on the delimiter's dashes, where the
        // loop expects it.
        at = next + 2;
    }
    return {}; // no closing delimiter: a form cut short
}

FakeHttpResponse FakeUpgradeWeb::answer(const FakeHttpRequest &request)
{
    FakeUpload upload;
    upload.contentType = request.header("Content-Type");
    upload.credentials = !request.header("Authorization").isEmpty() || !request.header("Cookie").isEmpty();
    const auto parts = multipartParts(upload.contentType, request.body);
    upload.parts = static_cast<int>(parts.size());
    for (const auto &[headers, content] : parts) {
        const QString fileName = dispositionParameter(headers, QStringLiteral("filename"));
        // Parts without a file name are ordinary fields; the first part that has one is recorded
        // and ends the search.
        if (fileName.isEmpty())
            continue;
        upload.fieldName = dispositionParameter(headers, QStringLiteral("name"));
        upload.fileName = fileName;
        upload.size = content.size();
        upload.checksum = FirmwareReceiver::checksum(content);
        break;
    }
    FakeUploadBehaviour behaviour;
    {
        const QMutexLocker lock(&m_mutex);
        // The upload is journalled whatever the answer will be, so one met with an error status is
        // listed too.
        m_uploads.append(upload);
        behaviour = m_behaviour;
    }
    const bool antminer = m_kind == Kind::Antminer;
    FakeHttpResponse response;
    response.status = behaviour.status;
    response.delayMs = behaviour.delayMs;
    response.answer = behaviour.answer;
    // Any status but 200 gets the same plain text for both kinds of board, and `confirm` plays no
    // part.
    if (behaviour.status != 200) {
        response.contentType = "text/plain";
        response.body = "upgrade refused";
    } else if (antminer) {
        response.contentType = "application/json";
        // The size is still -1 when the form held no file, which turns the answer into a failure.
        // An empty file has size 0 and is confirmed.
        response.body = behaviour.confirm && upload.size >= 0 ? R"({"stats":"success","code":"U000","msg":"Upload success"})"
                                                              : R"({"stats":"error","code":"U001","msg":"Invalid image"})";
    } else {
        response.contentType = "text/plain";
        response.body = behaviour.confirm && upload.size >= 0 ? "Upgrade ok(1)" : "Upgrade failed(0)";
    }
    return response;
}
