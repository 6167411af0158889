#pragma once

#include <QString>
#include <QtGlobal>

// An IPv4 TCP socket of the platform, for the blocking exchange of the worker threads: no
// QObject, no event loop, no notifier, no timer, so one command costs a few system calls.
// Every call waits at most the milliseconds it is given (at least 1) and then says
// InProgress, so its caller can look for a stop request between calls. Its error texts are
// worded as Qt's sockets word them, so the log reads the same whichever client made a
// request. One half per platform (POSIX and Winsock).
class NativeSocket
{
public:
    enum class Step {
        Done,       // connected, or bytes moved
        InProgress, // the wait ran out first: call again
        Closed,     // the peer ended its side normally
        Reset,      // the peer reset the connection
        Failed,     // any other error; errorText() tells it
    };

    NativeSocket();
    ~NativeSocket();
    NativeSocket(const NativeSocket &) = delete;
    NativeSocket &operator=(const NativeSocket &) = delete;

    // Makes the socket; Failed when the platform has none to give.
    Step open();
    // Connects to an IPv4 address given in host order; after InProgress, waitConnected()
    // goes on waiting for the same connect.
    Step connectTo(quint32 address, quint16 port, int ms);
    Step waitConnected(int ms);
    // Moves at most `size` bytes; `moved` is how many did.
    Step send(const char *data, qint64 size, qint64 &moved, int ms);
    Step receive(char *data, qint64 size, qint64 &moved, int ms);

    QString errorText() const;

private:
    // The errors Qt's sockets word themselves; the platform words the others.
    enum class Error {
        Refused,
        TimedOut,
        HostUnreachable,
        NetworkUnreachable,
        Access,
        AddressInUse,
        AddressNotAvailable,
        Resources,
        Other,
    };

    Step fail(int code);
    // POSIX: the socket's send and receive time-outs, set only when they change.
    bool limitWaits(int sendMs, int receiveMs);
    // Per platform.
    static Error kindOf(int code);
    static QString systemText(int code);

    qintptr m_handle;
    int m_error = 0;
    // 0: none set yet (the platform's 0 means no time-out at all).
    int m_sendMs = 0;
    int m_receiveMs = 0;
};
