#pragma once

#include <QtGlobal>

// Tells a reset connection from one the peer closed normally. Qt reports both as the remote
// host closing, and closes its descriptor before a caller can ask, so this holds a second
// descriptor of the same socket from the moment it connects until it is destroyed.
// Where the platform cannot tell the two apart, every end counts as a normal close.
class SocketEnd
{
public:
    explicit SocketEnd(qintptr descriptor);
    ~SocketEnd();
    SocketEnd(const SocketEnd &) = delete;
    SocketEnd &operator=(const SocketEnd &) = delete;

    bool wasReset() const;

private:
    qintptr m_descriptor = -1;
};
