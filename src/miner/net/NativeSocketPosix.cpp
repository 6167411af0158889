#include "NativeSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool waitFor(int fd, short events, int ms)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno);
    m_handle = fd;
    return Step::Done;
}

NativeSocket::Step NativeSocket::connectTo(quint32 address, quint16 port)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(static_cast<int>(m_handle), reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0)
        return Step::Done;
    return errno == EINPROGRESS || errno == EINTR ? Step::InProgress : fail(errno);
}

NativeSocket::Step NativeSocket::connectResult()
{
    int code = 0;
    socklen_t size = sizeof code;
    if (::getsockopt(static_cast<int>(m_handle), SOL_SOCKET, SO_ERROR, &code, &size) != 0)
        return fail(errno);
    return code == 0 ? Step::Done : fail(code);
}

bool NativeSocket::waitWritable(int ms)
{
    return waitFor(static_cast<int>(m_handle), POLLOUT, ms);
}

bool NativeSocket::waitReadable(int ms)
{
    return waitFor(static_cast<int>(m_handle), POLLIN, ms);
}

NativeSocket::Step NativeSocket::send(const char *data, qint64 size, qint64 &moved)
{
    moved = 0;
    // No SIGPIPE when the miner has gone: the error is enough.
    const ssize_t sent = ::send(static_cast<int>(m_handle), data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (sent >= 0) {
        moved = sent;
        return Step::Done;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return Step::InProgress;
    if (errno == EPIPE)
        return Step::Closed;
    return errno == ECONNRESET ? Step::Reset : fail(errno);
}

NativeSocket::Step NativeSocket::receive(char *data, qint64 size, qint64 &moved)
{
    moved = 0;
    const ssize_t got = ::recv(static_cast<int>(m_handle), data, static_cast<size_t>(size), 0);
    if (got > 0) {
        moved = got;
        return Step::Done;
    }
    if (got == 0)
        return Step::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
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
