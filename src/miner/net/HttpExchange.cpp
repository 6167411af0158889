#include "HttpExchange.h"

#include "miner/net/HttpUrl.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace {

// Errors below the HTTP layer: the connection was refused, reset or lost.
bool isConnectionError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

bool hasHeader(const HttpRequest &request, const QByteArray &name)
{
    return std::any_of(request.headers.cbegin(), request.headers.cend(),
                       [&name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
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

} // namespace

HttpExchange::HttpExchange(HttpRequest request, const HttpClient::Options &options)
    : m_request(std::move(request))
    , m_options(options)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpExchange::onTimer);
}

HttpExchange::~HttpExchange()
{
    m_handler = nullptr;
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

void HttpExchange::start(HttpClient::Handler handler)
{
    if (m_phase != Phase::Idle)
        return;
    m_handler = std::move(handler);
    m_phase = Phase::Connecting;

    const std::optional<QUrl> url = HttpUrl::parse(m_request.url);
    const QByteArray method = m_request.method.toUpper();
    const bool methodOk = !method.isEmpty()
        && std::all_of(method.cbegin(), method.cend(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!url || !methodOk) {
        const QString text = url ? QStringLiteral("Invalid method: ") + QString::fromLatin1(m_request.method)
                                 : QStringLiteral("Not an http URL with an IPv4 address: ") + m_request.url;
        // Deferred so the caller never sees its handler run inside start().
        QTimer::singleShot(0, this, [this, text] { fail(HttpFailure::Kind::InvalidRequest, text); });
        return;
    }

    m_manager = new QNetworkAccessManager(this);
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setAutoDeleteReplies(false);

    QNetworkReply *reply = post(*url);
    if (!reply)
        return;
    m_reply = reply;
    connect(reply, &QNetworkReply::requestSent, this, &HttpExchange::onRequestSent);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpExchange::onUploadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { enter(Phase::Receiving); });
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    m_timer.start(std::max(0, m_options.connectTimeoutMs));
}

QNetworkReply *HttpExchange::post(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : m_request.headers)
        request.setRawHeader(name, value);
    // A compressed reply would grow past the bound only after Qt inflated it.
    if (!hasHeader(m_request, QByteArrayLiteral("Accept-Encoding")))
        request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    const QByteArray method = m_request.method.toUpper();

    if (!m_request.upload) {
        m_hasBody = !m_request.body.isEmpty();
        if (!m_hasBody && method == "GET")
            return m_manager->get(request);
        return m_manager->sendCustomRequest(request, method, m_request.body);
    }

    const HttpUpload &upload = *m_request.upload;
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto *file = new QFile(upload.filePath, multipart);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString text = file->errorString() + QStringLiteral(": ") + upload.filePath;
        delete multipart;
        QTimer::singleShot(0, this, [this, text] { fail(HttpFailure::Kind::File, text); });
        return nullptr;
    }
    const QString name = upload.fileName.isEmpty() ? QFileInfo(upload.filePath).fileName() : upload.fileName;
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArrayLiteral("form-data; name=") + quotedFormValue(QString::fromUtf8(upload.fieldName))
                       + QByteArrayLiteral("; filename=") + quotedFormValue(name));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // The part reads the file as the body goes out; it is never held in memory whole.
    part.setBodyDevice(file);
    multipart->append(part);
    m_hasBody = true;
    QNetworkReply *reply = m_manager->sendCustomRequest(request, method, multipart);
    multipart->setParent(reply);
    return reply;
}

void HttpExchange::enter(Phase phase)
{
    if (m_phase == Phase::Done || phase <= m_phase)
        return;
    m_phase = phase;
    m_timer.start(std::max(0, phase == Phase::Sending ? m_options.sendTimeoutMs : m_options.receiveTimeoutMs));
}

void HttpExchange::onRequestSent()
{
    // With a body, Qt reports the head as sent; the body follows.
    enter(m_hasBody ? Phase::Sending : Phase::Receiving);
}

void HttpExchange::onUploadProgress(qint64 sent, qint64 total)
{
    if (total > 0 && sent >= total)
        enter(Phase::Receiving);
    else if (sent > 0)
        enter(Phase::Sending);
}

void HttpExchange::onReadyRead()
{
    if (m_phase == Phase::Done || !m_reply)
        return;
    enter(Phase::Receiving);
    m_body += m_reply->read(m_options.maxReplyBytes + 1 - m_body.size());
    if (m_body.size() > m_options.maxReplyBytes)
        fail(HttpFailure::Kind::ReplyTooLarge,
             QStringLiteral("Reply larger than %1 bytes").arg(m_options.maxReplyBytes));
}

void HttpExchange::onFinished()
{
    if (m_phase == Phase::Done || !m_reply)
        return;
    onReadyRead();
    if (m_phase == Phase::Done)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isConnectionError(error)) {
        fail(HttpFailure::Kind::Connection, m_reply->errorString());
        return;
    }
    if (!status.isValid()) {
        fail(HttpFailure::Kind::Other, m_reply->errorString());
        return;
    }
    HttpResponse response;
    response.status = status.toInt();
    response.headers = m_reply->rawHeaderPairs();
    response.body = std::move(m_body);
    finish(HttpOutcome::ok(std::move(response)));
}

void HttpExchange::onTimer()
{
    switch (m_phase) {
    case Phase::Connecting:
        fail(HttpFailure::Kind::ConnectTimeout, QStringLiteral("Connect timed out after %1 ms").arg(m_options.connectTimeoutMs));
        break;
    case Phase::Sending:
        fail(HttpFailure::Kind::SendTimeout, QStringLiteral("Send timed out after %1 ms").arg(m_options.sendTimeoutMs));
        break;
    case Phase::Receiving:
        fail(HttpFailure::Kind::ReceiveTimeout, QStringLiteral("Receive timed out after %1 ms").arg(m_options.receiveTimeoutMs));
        break;
    case Phase::Idle:
    case Phase::Done:
        break;
    }
}

void HttpExchange::abort()
{
    fail(HttpFailure::Kind::Stopped, QStringLiteral("Stopped"));
}

void HttpExchange::fail(HttpFailure::Kind kind, const QString &text)
{
    if (m_phase == Phase::Done)
        return;
    finish(HttpOutcome::fail(kind, text));
}

void HttpExchange::finish(const HttpOutcome &outcome)
{
    m_phase = Phase::Done;
    m_timer.stop();
    m_body.clear();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
    HttpClient::Handler handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler)
        handler(outcome);
}
