#pragma once

#include <QString>
#include <QtGlobal>

// A non-blocking IPv4 TCP socket of the platform, for the blocking exchange of the worker
// threads: no QObject, no event loop, no notifier, no timer, so one command costs a few system
// calls. Its error texts are worded as Qt's sockets word them, so the log reads the same
// whichever client made a request. One half per platform (POSIX and Winsock).
class NativeSocket
{
public:
    enum class Step {
        Done,       // connected, or bytes moved
        InProgress, // wait for the socket, then try again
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
    // Starts a connect to an IPv4 address given in host order.
    Step connectTo(quint32 address, quint16 port);
    // After a connect in progress became writable: Done or Failed.
    Step connectResult();
    // Waits at most `ms` milliseconds for the socket to become writable (or readable):
    // true when it did, false on time-out. An error of the socket counts as ready.
    bool waitWritable(int ms);
    bool waitReadable(int ms);
    // Moves at most `size` bytes; `moved` is how many did.
    Step send(const char *data, qint64 size, qint64 &moved);
    Step receive(char *data, qint64 size, qint64 &moved);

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
    // Per platform.
    static Error kindOf(int code);
    static QString systemText(int code);

    qintptr m_handle;
    int m_error = 0;
};
