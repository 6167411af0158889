#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class SocketEnd;

// One command exchange on the caller's event loop: connect, write, read until the miner
// closes. The handler is called exactly once, never from inside start().
class TcpRequest : public QObject
{
    Q_OBJECT

public:
    using Reply = std::optional<QString>;
    using Handler = std::function<void(const Reply &reply)>;

    TcpRequest(QString ip, int port, QString command, int respTimeout, int connectTimeout);
    ~TcpRequest() override;

    void start(Handler handler);
    // Ends the request at once with no text and no log line: the caller is stopping.
    void abort();

private:
    enum class Phase {
        Idle,
        Connecting,
        Writing,
        Reading,
        Done,
    };

    void onConnected();
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onTimer();
    // False when the reply has grown past its bound (the request is then finished).
    bool take(const QByteArray &bytes);
    void endOfStream();
    void failConnect(const QString &reason);
    void finish(const Reply &reply);
    void cleanUp();

    QString m_ip;
    int m_port;
    QByteArray m_command;
    int m_respTimeout;
    int m_connectTimeout;
    Handler m_handler;

    Phase m_phase = Phase::Idle;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
    QStringDecoder m_decoder;
    QString m_buffer;
    qint64 m_received = 0;
    std::unique_ptr<SocketEnd> m_end;
    qint64 m_unflushed = 0;
    bool m_closed = false;
};
