#include "SingleInstance.h"

#include "core/log/Logger.h"
#include "core/util/ProfileMark.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>

#include <utility>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
constexpr int kConnectMs = 2000;
constexpr int kRefusalQuietMs = 60 * 1000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QString kLockFile = QStringLiteral("dorvik.lock");
// The name the running copy listens on, for its later starts.
const QString kNameFile = QStringLiteral("dorvik.instance");
// More than any name this program makes ("dorvik-", the profile mark, a 32-digit id).
constexpr qint64 kNameBytes = 256;

// A plain name becomes a file in the temporary folder, and a socket's path may hold only 107
// bytes: a long TMPDIR would leave later starts nobody to reach. On Linux the name lives in
// the abstract namespace instead, the same short length whatever the folders, and a crashed
// copy leaves nothing behind.
#ifdef Q_OS_LINUX
constexpr bool kAbstractName = true;
#else
constexpr bool kAbstractName = false;
#endif

// An abstract name has no file whose permissions keep other users out, so the peer's user is
// asked instead, on both ends: only this user's own starts may raise the window, and a start
// speaks only to a copy of this user.
bool peerIsThisUser(const QLocalSocket &socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}
} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
{
    m_refusalQuiet.setSingleShot(true);
    m_refusalQuiet.setInterval(kRefusalQuietMs);
    connect(&m_refusalQuiet, &QTimer::timeout, this, [this] {
        if (m_refused > 0)
            reportRefused();
    });
}

SingleInstance::~SingleInstance()
{
    // What was refused since the last line is counted, not lost with the run.
    if (m_refused > 0)
        logger.i(QStringLiteral("single instance: requests from another user refused: %1").arg(m_refused));
}

bool SingleInstance::acquire()
{
    const QDir folder(m_dataFolder);
    QDir().mkpath(m_dataFolder);
    m_lock = std::make_unique<QLockFile>(folder.filePath(kLockFile));
    // Held for the whole run, so age never makes it stale; a lock whose process is gone is
    // taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    if (kAbstractName) {
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    } else {
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left by a crashed copy.
        QFile previous(folder.filePath(kNameFile));
        if (previous.open(QIODevice::ReadOnly))
            QLocalServer::removeServer(QString::fromUtf8(previous.read(kNameBytes)));
    }
    // Any user may listen on any abstract name, so a name known before it is taken could be
    // taken first by another user. A new one for every run is known only once this copy holds
    // it; later starts read it from the profile's folder.
    const QString name = QStringLiteral("dorvik-%1-%2").arg(ProfileMark::of(m_dataFolder), QUuid::createUuid().toString(QUuid::Id128));
    QSaveFile published(folder.filePath(kNameFile));
    if (!m_server->listen(name))
        logger.i(QStringLiteral("single instance: cannot listen for later starts: ") + m_server->errorString());
    else if (!published.open(QIODevice::WriteOnly) || published.write(name.toUtf8()) < 0 || !published.commit())
        logger.i(QStringLiteral("single instance: later starts cannot find this copy: ") + published.errorString());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                refuse();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only the one known request is acted on; anything else is dropped.
                if (socket->readAll().startsWith(kActivate))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

// Another user may connect as fast as it likes: the refusals are counted, in one line a
// minute at the most.
void SingleInstance::refuse()
{
    ++m_refused;
    if (!m_refusalQuiet.isActive())
        reportRefused();
}

void SingleInstance::reportRefused()
{
    logger.i(QStringLiteral("single instance: requests from another user refused: %1").arg(std::exchange(m_refused, 0)));
    m_refusalQuiet.start();
}

bool SingleInstance::notifyRunning() const
{
    QFile published(QDir(m_dataFolder).filePath(kNameFile));
    if (!published.open(QIODevice::ReadOnly))
        return false;
    QLocalSocket socket;
    if (kAbstractName)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    // A name this program wrote is short; whatever else the file holds is not read whole.
    socket.connectToServer(QString::fromUtf8(published.read(kNameBytes)));
    if (!socket.waitForConnected(kConnectMs))
        return false;
    // A name of an earlier run that another user has taken since: nothing is said to it.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return sent;
}
