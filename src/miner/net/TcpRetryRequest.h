#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class TcpRequest;

// The asynchronous retrying exchange: up to TcpUtils::tries single requests on the caller's
// event loop, a gap apart, until one yields a text. Deletes itself when done.
class TcpRetryRequest : public QObject
{
    Q_OBJECT

public:
    using Reply = std::optional<QString>;
    using Handler = std::function<void(const Reply &reply)>;

    TcpRetryRequest(QObject *context, QString ip, int port, QString command, int respTimeout, int connectTimeout, Handler handler);

    void start();

private:
    void nextTry();
    void onTryFinished(const Reply &reply);
    void deliver(const Reply &reply);

    QPointer<QObject> m_context;
    bool m_guarded;
    QString m_ip;
    int m_port;
    QString m_command;
    int m_respTimeout;
    int m_connectTimeout;
    Handler m_handler;
    int m_try = 0;
    QPointer<TcpRequest> m_current;
    QTimer m_gap;
};
