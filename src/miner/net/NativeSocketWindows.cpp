/*
 * Moves bytes over a non-blocking TCP socket, with waitFor() supplying the bounded wait that each
 * call needs. send() and receive() wait first and then make one call, while connectTo() starts the
 * connect and leaves the wait to waitConnected(). A wait that runs out gives InProgress and
 * changes nothing, so the same call can be repeated; after connectTo() it is waitConnected() that
 * is repeated. Winsock reports errors through WSAGetLastError(), which is read right after the
 * failing call, before another call can replace it.
 */
#include "NativeSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

// Winsock half: a non-blocking socket and a select() before each call, since a blocking
// connect there keeps to no time-out of ours. select() rather than WSAPoll: WSAPoll does not
// report a refused connect on older Windows releases, select() reports it in its exception set.

namespace {

void startWinsock()
{
    // Winsock must be started before the first socket is made. Sockets are created on several
    // worker threads, and call_once lets one thread do it while the others wait.
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

SOCKET handleOf(qintptr handle)
{
    return static_cast<SOCKET>(handle);
}

// Ready (or failed) within ms; a failed connect shows in the exception set.
bool waitFor(SOCKET socket, bool write, int ms)
{
    // select() overwrites the sets and may change the limit, so they are built anew for each wait.
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores the first argument. The socket is watched for one direction, writing or
    // reading, and always for failure.
    const int count = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
    // An error of select() itself (-1) also counts as ready: the socket call that follows then
    // reports the real error. Only 0, the time-out, is false.
    return count != 0;
}

} // namespace

NativeSocket::NativeSocket()
    : m_handle(static_cast<qintptr>(INVALID_SOCKET))
{
    startWinsock();
}

NativeSocket::~NativeSocket()
{
    if (handleOf(m_handle) != INVALID_SOCKET)
        ::closesocket(handleOf(m_handle));
}

NativeSocket::Step NativeSocket::open()
{
    // The no-inherit flag keeps child processes from holding the connection open.
    const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return fail(WSAGetLastError());
    // Stored before the mode is switched, so the destructor closes the socket even if the next
    // step fails.
    m_handle = static_cast<qintptr>(socket);
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0)
        return fail(WSAGetLastError());
    return Step::Done;
}

NativeSocket::Step NativeSocket::connectTo(quint32 address, quint16 port, int ms)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(handleOf(m_handle), reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0)
        return Step::Done;
    const int code = WSAGetLastError();
    // On a non-blocking socket a connect normally returns WSAEWOULDBLOCK: it has started and goes
    // on in the background.
    if (code != WSAEWOULDBLOCK && code != WSAEINPROGRESS)
        return fail(code);
    return waitConnected(ms);
}

NativeSocket::Step NativeSocket::waitConnected(int ms)
{
    if (!waitFor(handleOf(m_handle), true, ms))
        return Step::InProgress;
    // select() tells that the connect ended, not how; SO_ERROR gives the result, 0 for success.
    int code = 0;
    int size = sizeof code;
    if (::getsockopt(handleOf(m_handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&code), &size) != 0)
        return fail(WSAGetLastError());
    return code == 0 ? Step::Done : fail(code);
}

NativeSocket::Step NativeSocket::send(const char *data, qint64 size, qint64 &moved, int ms)
{
    moved = 0;
    if (!waitFor(handleOf(m_handle), true, ms))
        return Step::InProgress;
    // Winsock takes an int length, so a larger qint64 is capped at 1 GiB rather than cut to a
    // wrong value. The caller sees the shorter count in moved and sends the rest.
    const int sent = ::send(handleOf(m_handle), data, static_cast<int>(qMin<qint64>(size, 1 << 30)), 0);
    if (sent != SOCKET_ERROR) {
        moved = sent;
        return Step::Done;
    }
    const int code = WSAGetLastError();
    // Readiness is only a hint; the call may still find that it would block, and the caller then
    // simply waits again.
    if (code == WSAEWOULDBLOCK)
        return Step::InProgress;
    if (code == WSAESHUTDOWN)
        return Step::Closed;
    return code == WSAECONNRESET || code == WSAECONNABORTED ? Step::Reset : fail(code);
}

NativeSocket::Step NativeSocket::receive(char *data, qint64 size, qint64 &moved, int ms)
{
    moved = 0;
    if (!waitFor(handleOf(m_handle), false, ms))
        return Step::InProgress;
    const int got = ::recv(handleOf(m_handle), data, static_cast<int>(qMin<qint64>(size, 1 << 30)), 0);
    if (got > 0) {
        moved = got;
        return Step::Done;
    }
    // As a request for zero bytes would also return 0, size must be above 0 for this to mean the
    // peer's close.
    if (got == 0)
        return Step::Closed;
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK)
        return Step::InProgress;
    return code == WSAECONNRESET || code == WSAECONNABORTED ? Step::Reset : fail(code);
}

NativeSocket::Error NativeSocket::kindOf(int code)
{
    switch (code) {
    case WSAECONNREFUSED:
    case WSAEINVAL:
        return Error::Refused;
    case WSAETIMEDOUT:
        return Error::TimedOut;
    case WSAEHOSTUNREACH:
        return Error::HostUnreachable;
    case WSAENETUNREACH:
        return Error::NetworkUnreachable;
    case WSAEACCES:
        return Error::Access;
    case WSAEADDRINUSE:
        return Error::AddressInUse;
    case WSAEADDRNOTAVAIL:
        return Error::AddressNotAvailable;
    case WSAEMFILE:
    case WSAENOBUFS:
        return Error::Resources;
    default:
        return Error::Other;
    }
}

QString NativeSocket::systemText(int code)
{
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the function makes the buffer itself and writes its address through the
    // cast pointer. If it finds no message, text stays null.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed() removes. The text is copied here,
    // before the buffer is freed.
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("Unknown error");
    LocalFree(text);
    return message;
}
