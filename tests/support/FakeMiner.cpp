/*
 * Accepts the connections of one simulated miner and turns each command into a journal entry, a
 * reply and possibly a change of state. onNewConnection() wraps each socket in a FakeConnection;
 * acceptConnection() and handleCommand() serve those connections. setBehaviour() only stores the
 * new behaviour: refusing or holding reaches the socket when applyListening() runs on the miner's
 * own thread. The mutex guards the state, behaviour, journal and counters.
 */
#include "FakeMiner.h"

#include "support/AntminerReplies.h"
#include "support/FakeConnection.h"
#include "support/FakeNetworkRestart.h"
#include "support/TarsioReplies.h"

#include <QMutexLocker>
#include <QTcpServer>

#include <utility>

#include <poll.h>

FakeMiner::FakeMiner(FakeMinerState state, QHostAddress address, quint16 port)
    : m_state(std::move(state))
    , m_address(std::move(address))
    , m_port(port)
{
}

bool FakeMiner::listen(QString *error)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        m_server->setMaxPendingConnections(256);
        connect(m_server, &QTcpServer::newConnection, this, &FakeMiner::onNewConnection);
    }
    if (m_server->isListening()) {
        return true;
    }
    if (m_server->listen(m_address, m_port)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("%1:%2: %3").arg(m_address.toString()).arg(m_port).arg(m_server->errorString());
    }
    return false;
}

void FakeMiner::applyListening()
{
    // behaviour() returns a copy and drops the lock, so the socket work below runs without it.
    const FakeMinerBehaviour now = behaviour();
    const bool refuse = now.answer == FakeMinerBehaviour::Answer::Refuse;
    if (refuse && m_server && m_server->isListening()) {
        m_server->close();
    } else if (!refuse) {
        // This also reopens a socket that an earlier refusal closed; listen() returns early when
        // it is already listening.
        listen(nullptr);
    }
    if (m_server && m_server->isListening()) {
        if (now.held) {
            m_server->pauseAccepting();
        } else {
            m_server->resumeAccepting();
        }
    }
}

void FakeMiner::setBehaviour(const FakeMinerBehaviour &behaviour)
{
    QMutexLocker lock(&m_mutex);
    m_behaviour = behaviour;
    // Each call restarts the count of connections to close, even when the same behaviour is set
    // again.
    m_closeFirstLeft = behaviour.closeFirst;
}

FakeMinerBehaviour FakeMiner::behaviour() const
{
    QMutexLocker lock(&m_mutex);
    return m_behaviour;
}

FakeMinerState FakeMiner::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

void FakeMiner::setState(const FakeMinerState &state)
{
    QMutexLocker lock(&m_mutex);
    m_state = state;
}

QStringList FakeMiner::journal() const
{
    QMutexLocker lock(&m_mutex);
    return m_journal;
}

void FakeMiner::clearJournal()
{
    QMutexLocker lock(&m_mutex);
    m_journal.clear();
}

void FakeMiner::setLed(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_state.ledOn = on;
}

QString FakeMiner::listeningAddress() const
{
    QMutexLocker lock(&m_mutex);
    return m_address.toString();
}

void FakeMiner::moveTo(const QHostAddress &address)
{
    {
        QMutexLocker lock(&m_mutex);
        m_address = address;
    }
    // The old socket must close first: listen() returns early while the server still listens, and
    // the miner would stay on its former address.
    if (m_server)
        m_server->close();
    listen(nullptr);
}

int FakeMiner::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

bool FakeMiner::hasWaitingConnection() const
{
    if (!m_server || !m_server->isListening()) {
        return false;
    }
    // A listening socket polls readable when a connection waits in the system's queue. The zero
    // timeout makes this a glance that neither blocks nor accepts the client.
    pollfd listening{static_cast<int>(m_server->socketDescriptor()), POLLIN, 0};
    return ::poll(&listening, 1, 0) == 1;
}

FakeMiner::Plan FakeMiner::acceptConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
    // The plan holds a copy of the behaviour, so a later setBehaviour() does not alter it.
    Plan plan{m_behaviour, m_behaviour.answer == FakeMinerBehaviour::Answer::CloseAtOnce};
    // With dropAfterPackets at 3, connections close at once as soon as three packets are in the
    // state; 0 closes them from the first one, and -1 turns the rule off.
    if (m_behaviour.dropAfterPackets >= 0 && m_state.received.packets >= m_behaviour.dropAfterPackets) {
        plan.closeAtOnce = true;
    }
    // With closeFirst at 2, the first two connections are closed and the third follows the answer.
    // One is used up even when another rule already closes the connection.
    if (m_closeFirstLeft > 0) {
        --m_closeFirstLeft;
        plan.closeAtOnce = true;
    }
    return plan;
}

std::optional<QString> FakeMiner::handleCommand(const QString &command, const FakeMinerBehaviour &behaviour)
{
    using Answer = FakeMinerBehaviour::Answer;
    QMutexLocker lock(&m_mutex);
    // A firmware packet is journalled as the one shared prefix text, which costs no copy: a
    // farm may take millions of packets. What they held is in the state's `received`.
    static const QString packet = QStringLiteral("ascset|0,upgrade,");
    // Journalling comes before the early returns, so a command that gets silence, a fixed text or
    // an error status is still recorded.
    m_journal.append(command.startsWith(packet) ? packet : command);
    if (behaviour.answer == Answer::Never) {
        return std::nullopt;
    }
    // A fixed reply wins over ErrorStatus and skips the code that applies the command, so the
    // state stays as it was.
    if (behaviour.fixedReply) {
        return behaviour.fixedReply;
    }
    const bool tarsio = m_state.family == FakeMinerFamily::Tarsio;
    if (behaviour.answer == Answer::ErrorStatus) {
        return tarsio ? TarsioReplies::errorStatus(m_state, command) : AntminerReplies::errorStatus(m_state);
    }
    // The copy lets newAddress() see what the command changed, such as a reboot count going from 0
    // to 1.
    const FakeMinerState before = m_state;
    QString reply = tarsio ? TarsioReplies::answer(m_state, command) : AntminerReplies::answer(m_state, command);
    if (const std::optional<QString> moved = FakeNetworkRestart::newAddress(before, m_state, m_address.toString())) {
        // Queued: the reply goes out on the old address first.
        QMetaObject::invokeMethod(this, [this, address = QHostAddress(*moved)] { moveTo(address); }, Qt::QueuedConnection);
    }
    return reply;
}

void FakeMiner::onNewConnection()
{
    // Several clients may be pending by the time this runs, so the loop takes them until none is
    // left.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        new FakeConnection(socket, this);
    }
}
