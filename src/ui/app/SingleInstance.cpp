#include "SingleInstance.h"

#include "core/log/Logger.h"
#include "core/util/ProfileMark.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
constexpr int kConnectMs = 2000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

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
// asked instead: only this user's own later starts may raise the window.
bool fromThisUser(const QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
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
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const
{
    // Named after the profile, so copies for other users or profiles never meet.
    return QStringLiteral("dorvik-") + ProfileMark::of(m_dataFolder);
}

bool SingleInstance::acquire()
{
    QDir().mkpath(m_dataFolder);
    m_lock = std::make_unique<QLockFile>(QDir(m_dataFolder).filePath(QStringLiteral("dorvik.lock")));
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
        // A socket left by a crashed copy would refuse the name.
        QLocalServer::removeServer(serverName());
    }
    if (!m_server->listen(serverName()))
        logger.i(QStringLiteral("single instance: cannot listen for later starts: ") + m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (!fromThisUser(socket)) {
                logger.i(QStringLiteral("single instance: a request from another user was refused"));
                socket->abort();
                socket->deleteLater();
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

bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    if (kAbstractName)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return sent;
}
