/*
 * Serves one command on one socket. Bytes gather in onReadyRead() until the framer or the idle
 * timer declares the command whole; answer() then asks the miner for the reply and shapes it, and
 * writeNextChunk() sends it in pieces. `m_answered` makes this happen once. The object deletes
 * itself on disconnect, on a socket error or when its lifetime runs out.
 */
#include "FakeConnection.h"

#include "support/CommandFramer.h"
#include "support/FakeMiner.h"
#include "support/FloodWriter.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {
// A client that never closes is dropped after this long.
constexpr int kLifetimeMs = 120000;
} // namespace

// The miner is the parent, so deleting it takes its open connections along. The behaviour is
// copied here and used for the whole life of the connection.
FakeConnection::FakeConnection(QTcpSocket *socket, FakeMiner *miner)
    : QObject(miner)
    , m_socket(socket)
    , m_miner(miner)
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeConnection::onBytesWritten);
    // A member, not a single-shot: it must end with the connection. A farm takes thousands of
    // connections a second, and timers left behind for two minutes swamp its threads.
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &QObject::deleteLater);
    m_lifetime.start(kLifetimeMs);

    m_idle.setSingleShot(true);
    m_idle.setInterval(CommandFramer::idleGapMs);
    connect(&m_idle, &QTimer::timeout, this, &FakeConnection::answer);

    const FakeMiner::Plan plan = miner->acceptConnection();
    m_behaviour = plan.behaviour;
    // Counting as answered makes onReadyRead() discard whatever the client still sends.
    if (plan.closeAtOnce) {
        m_answered = true;
        closeSendingSide();
    }
}

void FakeConnection::onReadyRead()
{
    // Read even after the answer, so that the client's late bytes do not pile up unread.
    const QByteArray bytes = m_socket->readAll();
    if (m_answered) {
        return;
    }
    m_received += bytes;
    if (CommandFramer::judge(m_received) == CommandFramer::Verdict::Complete) {
        m_idle.stop();
        answer();
    } else {
        // Starting a running timer sets it back, so the gap is measured from the last byte.
        m_idle.start();
    }
}

void FakeConnection::answer()
{
    using Answer = FakeMinerBehaviour::Answer;
    using Nuls = FakeMinerBehaviour::Nuls;
    if (m_answered) {
        return;
    }
    m_answered = true;
    if (m_behaviour.answer == Answer::Flood) {
        m_miner->handleCommand(QString::fromUtf8(m_received), m_behaviour);
        FloodWriter::start(m_socket, m_behaviour.floodBytes, [this] { closeSendingSide(); });
        return;
    }
    // Without a reply nothing is written and the connection stays open until the client leaves or
    // the lifetime ends.
    const auto reply = m_miner->handleCommand(QString::fromUtf8(m_received), m_behaviour);
    if (!reply) {
        return;
    }
    QString text = *reply;
    // "abcd" becomes NUL, "ab", NUL, "cd", NUL, NUL.
    if (m_behaviour.nuls == Nuls::Inside) {
        text.insert(text.size() / 2, QChar(u'\0'));
        text.prepend(QChar(u'\0'));
        text.append(QString(2, QChar(u'\0')));
    } else if (m_behaviour.nuls == Nuls::Only) {
        text = QString(8, QChar(u'\0'));
    }
    m_pending = text.toUtf8();
    // Halved after the NULs are in and in bytes, not characters: 101 bytes leave 50.
    if (m_behaviour.answer == Answer::PartialThenSilent || m_behaviour.answer == Answer::ResetMidway) {
        m_pending.truncate(m_pending.size() / 2);
    }
    QTimer::singleShot(m_behaviour.delayMs, Qt::PreciseTimer, this, &FakeConnection::writeNextChunk);
}

void FakeConnection::writeNextChunk()
{
    // Zero or less means everything at once. Ten bytes in chunks of four go out as 4, 4 and 2.
    const qsizetype size = m_behaviour.chunkBytes > 0 ? m_behaviour.chunkBytes : m_pending.size();
    m_socket->write(m_pending.left(size));
    m_socket->flush();
    m_pending.remove(0, size);
    if (!m_pending.isEmpty()) {
        QTimer::singleShot(m_behaviour.chunkGapMs, this, &FakeConnection::writeNextChunk);
        return;
    }
    if (m_behaviour.answer == FakeMinerBehaviour::Answer::ResetMidway) {
        // Gives the half reply up to a second to leave before the reset.
        m_socket->waitForBytesWritten(1000);
        FloodWriter::reset(m_socket);
        return;
    }
    if (m_behaviour.answer != FakeMinerBehaviour::Answer::PartialThenSilent) {
        m_closeWhenFlushed = true;
        // Called by hand because flush() may already have emptied the buffer, in which case no
        // further bytesWritten signal would come to close the connection.
        onBytesWritten();
    }
}

void FakeConnection::onBytesWritten()
{
    if (m_closeWhenFlushed && m_socket->bytesToWrite() == 0) {
        m_closeWhenFlushed = false;
        closeSendingSide();
    }
}

void FakeConnection::closeSendingSide()
{
    // Only the sending side: a full close with the client's bytes still unread would make the
    // kernel answer with a reset instead of a clean end of stream.
    ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_WR);
}
