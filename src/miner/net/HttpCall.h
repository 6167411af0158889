#pragma once

#include "miner/net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class HttpExchange;

// A request with its retries on the caller's event loop: a new exchange per try, the
// client's gap between tries, and the first outcome that is a response or a failure not
// worth repeating. The handler is called once, and not after the context was destroyed.
class HttpCall : public QObject
{
    Q_OBJECT

public:
    HttpCall(QObject *context, HttpRequest request, const HttpClient::Options &options, HttpClient::Handler handler);
    ~HttpCall() override;

    // Self-deleting calls go once their handler has run (or their context is gone).
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    void start();
    // Ends the call at once; the handler gets a Stopped failure.
    void abort();

private:
    void nextTry();
    void onTryFinished(const HttpOutcome &outcome);
    void deliver(const HttpOutcome &outcome);

    QPointer<QObject> m_context;
    bool m_guarded;
    const HttpRequest m_request;
    const HttpClient::Options m_options;
    HttpClient::Handler m_handler;
    bool m_autoDelete = true;
    int m_try = 0;
    std::unique_ptr<HttpExchange> m_current;
    // The try that just ended; it may not be deleted inside its own signal.
    std::unique_ptr<HttpExchange> m_ended;
    QTimer m_gap;
};
