/*
 * Asks the kernel, through a duplicated descriptor, in which state a TCP connection ended.
 */
#include "SocketEnd.h"

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX

// Both descriptors name one kernel socket, which stays open until the last is closed, so the owner
// must destroy this object to let the connection go. A failed dup() leaves -1, and wasReset() then
// says false.
SocketEnd::SocketEnd(qintptr descriptor)
    : m_descriptor(descriptor >= 0 ? ::dup(static_cast<int>(descriptor)) : -1)
{
}

SocketEnd::~SocketEnd()
{
    if (m_descriptor >= 0)
        ::close(static_cast<int>(m_descriptor));
}

bool SocketEnd::wasReset() const
{
    if (m_descriptor < 0)
        return false;
    tcp_info info{};
    socklen_t size = sizeof(info);
    if (::getsockopt(static_cast<int>(m_descriptor), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return false;
    // A normal end leaves our side half open (close-wait) until we close; a reset closes it.
    return info.tcpi_state == TCP_CLOSE;
}

#else

SocketEnd::SocketEnd(qintptr) {}

SocketEnd::~SocketEnd() = default;

bool SocketEnd::wasReset() const
{
    return false;
}

#endif
