#pragma once

#include "miner/net/HttpClient.h"
#include "miner/net/HttpOutcome.h"
#include "miner/net/HttpRequest.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// One try of one request on the caller's event loop, with the client's three limits and
// the reply bound. The handler is called exactly once, never from inside start(). Nothing
// here is deleted late: the reply and its manager go with the exchange.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    HttpExchange(HttpRequest request, const HttpClient::Options &options);
    ~HttpExchange() override;

    void start(HttpClient::Handler handler);
    // Ends the exchange at once as Stopped.
    void abort();

private:
    enum class Phase {
        Idle,
        Connecting,
        Sending,
        Receiving,
        Done,
    };

    QNetworkReply *post(const QUrl &url);
    void enter(Phase phase);
    void onRequestSent();
    void onUploadProgress(qint64 sent, qint64 total);
    void onReadyRead();
    void onFinished();
    void onTimer();
    void fail(HttpFailure::Kind kind, const QString &text);
    void finish(const HttpOutcome &outcome);

    const HttpRequest m_request;
    const HttpClient::Options m_options;
    HttpClient::Handler m_handler;
    Phase m_phase = Phase::Idle;
    bool m_hasBody = false;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QByteArray m_body;
};
