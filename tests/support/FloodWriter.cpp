#include "FloodWriter.h"

#include <QObject>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

#include <sys/socket.h>

namespace {
// Kept small so the stream never sits in this process's memory.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kQueued = 4 * kChunk;

// Writes `head`, then `unit` until `total` bytes of units went out (0: without end), as fast
// as the client takes them.
void pumpUnits(QTcpSocket *socket, const QByteArray &head, const QByteArray &unit, qint64 total, std::function<void()> done)
{
    auto sent = std::make_shared<qint64>(0);
    auto finished = std::make_shared<bool>(false);
    auto pump = [socket, total, unit, sent, finished, done = std::move(done)] {
        if (*finished)
            return;
        while (socket->bytesToWrite() < kQueued && (total == 0 || *sent < total)) {
            const qint64 size = total == 0 ? unit.size() : std::min<qint64>(unit.size(), total - *sent);
            // The client went away: stop, or an endless stream would spin here.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->write(unit.constData(), size) < 0) {
                *finished = true;
                return;
            }
            *sent += size;
        }
        if (total != 0 && *sent >= total && socket->bytesToWrite() == 0) {
            *finished = true;
            done();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    socket->write(head);
    pump();
}

} // namespace

void FloodWriter::start(QTcpSocket *socket, qint64 total, std::function<void()> done)
{
    pumpUnits(socket, {}, QByteArray(kChunk, 'x'), total, std::move(done));
}

void FloodWriter::repeat(QTcpSocket *socket, const QByteArray &head, const QByteArray &unit)
{
    pumpUnits(socket, head, unit, 0, [] {});
}

void FloodWriter::reset(QTcpSocket *socket)
{
    // A zero linger time makes the close a reset.
    const linger immediate{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate, sizeof(immediate));
    socket->abort();
}
