#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What a server answered: any status, 3xx included (redirects are never followed).
struct HttpResponse
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (compared without case), or an empty array.
    QByteArray header(const QByteArray &name) const;
};

// Why no response came.
struct HttpFailure
{
    enum class Kind {
        InvalidRequest, // not an http URL with an IPv4 literal, or a bad method
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        Connection,     // refused, reset, closed early
        ReplyTooLarge,  // the head or the body beyond its bound
        Stopped,        // the caller stopped the request
        Other,
    };

    Kind kind = Kind::Other;
    QString text;

    // Time-outs and connection errors may succeed on another try; nothing else is repeated.
    bool isRetryable() const;
};

// A response or a failure, never both.
class HttpOutcome
{
public:
    static HttpOutcome ok(HttpResponse response);
    static HttpOutcome fail(HttpFailure::Kind kind, QString text);

    bool isOk() const { return m_response.has_value(); }
    explicit operator bool() const { return isOk(); }
    const HttpResponse &response() const { return *m_response; }
    const HttpFailure &failure() const { return m_failure; }

private:
    std::optional<HttpResponse> m_response;
    HttpFailure m_failure;
};
