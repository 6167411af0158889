/*
 * Turns three termination signals into a normal end of the event loop: the handler writes a byte,
 * the notifier wakes the loop, and onSignal exits. The socket pair is global because a signal
 * handler receives no object, so one instance at a time can be active. Outside Unix the object
 * does nothing.
 */
#include "ExitSignals.h"

#include "core/log/Logger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iterator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read on the event loop.
int g_pair[2] = {-1, -1};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void onExitSignal(int signal)
{
    // Only async-signal-safe calls here. A full socket drops the byte: one is enough.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    // write() may change errno, which the interrupted code could be about to read.
    errno = savedErrno;
}

#endif

} // namespace

ExitSignals::ExitSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // A descriptor already set means another instance is active. Non-blocking ends keep the
    // handler from hanging and let the read loop in onSignal stop once it is empty.
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0) {
        logger.i(QStringLiteral("the exit signals cannot be watched"));
        return;
    }
    // The pair and notifier exist before the handlers are installed, so even an immediate signal
    // is received.
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
#endif
}

ExitSignals::~ExitSignals()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    // The handlers go back first; a signal after the close would otherwise write to a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
#endif
}

void ExitSignals::onSignal()
{
#ifdef Q_OS_UNIX
    unsigned char number = 0;
    bool received = false;
    // Drains the socket, so several signals cause one exit and the last number read is logged.
    while (::read(g_pair[1], &number, 1) == 1)
        received = true;
    if (!received)
        return;
    logger.i(QStringLiteral("signal %1: the program ends").arg(number));
    // exit(), not quit(): quit() asks the window, which only minimises on a close.
    QCoreApplication::exit(0);
#endif
}
