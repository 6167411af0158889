/*
 * Turns the error code left by the last failed call into log text: fail() stores the code, and
 * errorText() asks the platform half's kindOf() for its class and words it.
 */
#include "NativeSocket.h"

NativeSocket::Step NativeSocket::fail(int code)
{
    m_error = code;
    return Step::Failed;
}

QString NativeSocket::errorText() const
{
    switch (kindOf(m_error)) {
    case Error::Refused:
        return QStringLiteral("Connection refused");
    case Error::TimedOut:
        return QStringLiteral("Connection timed out");
    case Error::HostUnreachable:
        return QStringLiteral("Host unreachable");
    case Error::NetworkUnreachable:
        return QStringLiteral("Network unreachable");
    case Error::Access:
        return QStringLiteral("Permission denied");
    case Error::AddressInUse:
        return QStringLiteral("Address in use");
    case Error::AddressNotAvailable:
        return QStringLiteral("The address is not available");
    case Error::Resources:
        return QStringLiteral("Out of resources");
    case Error::Other:
        break;
    }
    // Codes that kindOf() puts under Other get the platform's own text, so the number is kept, not
    // its class.
    return systemText(m_error);
}
