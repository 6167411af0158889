#pragma once

#include "support/FakeMinerBehaviour.h"
#include "support/FakeMinerState.h"

#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <optional>

class QTcpServer;

// One simulated miner: a listening socket on its own loopback address, its state, its
// behaviour and the journal of the commands it received. It lives on one of the farm's
// threads; the accessors below may be called from any thread.
class FakeMiner : public QObject
{
    Q_OBJECT

public:
    FakeMiner(FakeMinerState state, QHostAddress address, quint16 port);

    // On the miner's own thread.
    bool listen(QString *error);
    void applyListening();

    void setBehaviour(const FakeMinerBehaviour &behaviour);
    FakeMinerBehaviour behaviour() const;
    FakeMinerState state() const;
    void setState(const FakeMinerState &state);
    void setLed(bool on);
    // The address it listens on: its own, or a static address that a reboot put into effect.
    QString listeningAddress() const;
    QStringList journal() const;
    void clearJournal();
    int connectionCount() const;
    // On the miner's own thread: a client's connection waits to be accepted (while held).
    bool hasWaitingConnection() const;

    // For the connections: the behaviour a new connection follows, and whether it is to be
    // closed at once (consumes one of `closeFirst`).
    struct Plan
    {
        FakeMinerBehaviour behaviour;
        bool closeAtOnce = false;
    };
    Plan acceptConnection();
    // Journals the command and gives the reply text, or none when the miner stays silent.
    std::optional<QString> handleCommand(const QString &command, const FakeMinerBehaviour &behaviour);

private:
    void onNewConnection();
    // On the miner's own thread, after the reply that announced it has gone out.
    void moveTo(const QHostAddress &address);

    mutable QMutex m_mutex;
    FakeMinerState m_state;
    FakeMinerBehaviour m_behaviour;
    int m_closeFirstLeft = 0;
    QStringList m_journal;
    int m_connections = 0;

    QHostAddress m_address;
    quint16 m_port;
    QTcpServer *m_server = nullptr;
};
