#pragma once

#include <QtGlobal>

#include <functional>

class QTcpSocket;

// Hostile senders for the test miner: an endless or huge stream of filler, and a reset.
class FloodWriter
{
public:
    // Writes `total` bytes of filler (0: until the client goes) as fast as the client takes
    // them, then calls `done`. Lives as a child of the socket.
    static void start(QTcpSocket *socket, qint64 total, std::function<void()> done);
    // Writes `head` once, then `unit` again and again until the client goes.
    static void repeat(QTcpSocket *socket, const QByteArray &head, const QByteArray &unit);

    // Ends the connection with a reset instead of a normal close.
    static void reset(QTcpSocket *socket);
};
