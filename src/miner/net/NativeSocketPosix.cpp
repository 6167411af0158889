/*
 * Moves bytes over a blocking TCP socket whose waits are bounded by the kernel. Before a connect,
 * send or receive, limitWaits() sets the matching socket time-out if it differs from the last one
 * set. A call that runs out of time comes back with an errno that wouldBlock() maps to InProgress,
 * and the caller repeats it. A connect is not repeated but followed up with waitConnected(), which
 * polls. open() must come first, since the other calls use its descriptor.
 */
#include "NativeSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// POSIX half: a blocking socket whose calls end after the socket's own time-outs, so a
// command that is answered at once costs no extra wait call.

namespace {

bool setTimeout(int fd, int option, int ms)
{
    // Splits the milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 µs.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit) == 0;
}

bool wouldBlock(int code)
{
    // An expired send or receive time-out shows as EAGAIN, an expired connect as EINPROGRESS.
    // EINTR counts too: a signal cut the wait short, and the connection is still good.
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS || code == EINTR;
}

} // namespace

NativeSocket::NativeSocket()
    : m_handle(-1)
{
}

NativeSocket::~NativeSocket()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

NativeSocket::Step NativeSocket::open()
{
    // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno);
    m_handle = fd;
    return Step::Done;
}

// The socket's send time-out bounds a connect too; a connect it ends goes on meanwhile.
bool NativeSocket::limitWaits(int sendMs, int receiveMs)
{
    const int fd = static_cast<int>(m_handle);
    // The cached value saves a system call when the limit is unchanged. It is stored only after
    // the kernel took it, so a failed call is tried again next time.
    if (sendMs != m_sendMs) {
        if (!setTimeout(fd, SO_SNDTIMEO, sendMs))
            return false;
        m_sendMs = sendMs;
    }
    if (receiveMs != m_receiveMs) {
        if (!setTimeout(fd, SO_RCVTIMEO, receiveMs))
            return false;
        m_receiveMs = receiveMs;
    }
    return true;
}

NativeSocket::Step NativeSocket::connectTo(quint32 address, quint16 port, int ms)
{
    // Passing the cached receive limit back leaves that direction as it is; receive() does the
    // same with the send limit.
    if (!limitWaits(ms, m_receiveMs))
        return fail(errno);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(static_cast<int>(m_handle), reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0)
        return Step::Done;
    return wouldBlock(errno) ? Step::InProgress : fail(errno);
}

NativeSocket::Step NativeSocket::waitConnected(int ms)
{
    pollfd entry{static_cast<int>(m_handle), POLLOUT, 0};
    const int ready = ::poll(&entry, 1, ms);
    if (ready < 0)
        return errno == EINTR ? Step::InProgress : fail(errno);
    if (ready == 0)
        return Step::InProgress;
    // Writable means only that the connect has ended, well or badly; SO_ERROR holds its result, 0
    // for success.
    int code = 0;
    socklen_t size = sizeof code;
    if (::getsockopt(static_cast<int>(m_handle), SOL_SOCKET, SO_ERROR, &code, &size) != 0)
        return fail(errno);
    return code == 0 ? Step::Done : fail(code);
}

NativeSocket::Step NativeSocket::send(const char *data, qint64 size, qint64 &moved, int ms)
{
    moved = 0;
    if (!limitWaits(ms, m_receiveMs))
        return fail(errno);
    // No SIGPIPE when the miner has gone: the error is enough.
    const ssize_t sent = ::send(static_cast<int>(m_handle), data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent >= 0) {
        // May be less than size, so the caller goes on from data + moved.
        moved = sent;
        return Step::Done;
    }
    if (wouldBlock(errno))
        return Step::InProgress;
    if (errno == EPIPE)
        return Step::Closed;
    return errno == ECONNRESET ? Step::Reset : fail(errno);
}

NativeSocket::Step NativeSocket::receive(char *data, qint64 size, qint64 &moved, int ms)
{
    moved = 0;
    if (!limitWaits(m_sendMs, ms))
        return fail(errno);
    const ssize_t got = ::recv(static_cast<int>(m_handle), data, static_cast<size_t>(size), 0);
    if (got > 0) {
        moved = got;
        return Step::Done;
    }
    // Zero bytes mean the peer ended its side. Asking for zero bytes would give the same answer,
    // so size must be above 0.
    if (got == 0)
        return Step::Closed;
    if (wouldBlock(errno))
        return Step::InProgress;
    return errno == ECONNRESET ? Step::Reset : fail(errno);
}

NativeSocket::Error NativeSocket::kindOf(int code)
{
    switch (code) {
    case ECONNREFUSED:
    case EINVAL:
        return Error::Refused;
    case ETIMEDOUT:
        return Error::TimedOut;
    case EHOSTUNREACH:
        return Error::HostUnreachable;
    case ENETUNREACH:
        return Error::NetworkUnreachable;
    case EACCES:
    case EPERM:
        return Error::Access;
    case EADDRINUSE:
        return Error::AddressInUse;
    case EADDRNOTAVAIL:
        return Error::AddressNotAvailable;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return Error::Resources;
    default:
        return Error::Other;
    }
}

QString NativeSocket::systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
