#pragma once

#include "support/FakeMinerBehaviour.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class FakeMiner;
class QTcpSocket;

// One accepted connection of a simulated miner: reads one command, answers it the way the
// miner's behaviour says, then closes its sending side and waits for the client to go.
class FakeConnection : public QObject
{
    Q_OBJECT

public:
    FakeConnection(QTcpSocket *socket, FakeMiner *miner);

private:
    void onReadyRead();
    void answer();
    void writeNextChunk();
    void onBytesWritten();
    void closeSendingSide();

    QTcpSocket *m_socket;
    FakeMiner *m_miner;
    FakeMinerBehaviour m_behaviour;
    QByteArray m_received;
    QByteArray m_pending;
    bool m_answered = false;
    bool m_closeWhenFlushed = false;
    QTimer m_idle;
    QTimer m_lifetime;
};
