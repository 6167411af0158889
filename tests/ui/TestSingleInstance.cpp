#include "ui/app/SingleInstance.h"

#include "AppLog.h"

#include "core/util/ProfileMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include <unistd.h>

namespace {

constexpr char kHoldArgument[] = "--hold-instance";

// Run as a second process: the running copy of a profile. Says "ready" once it holds the
// profile, "activated" when a later start asks for the window, and ends when stdin closes.
int holdInstance(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (!instance.acquire())
        return 2;
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        std::fputs("activated\n", stdout);
        std::fflush(stdout);
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

constexpr uid_t kNobody = 65534;

bool becomeNobody()
{
    return setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

constexpr char kConnectAsNobodyArgument[] = "--connect-as-nobody";

// Run as a second process: another user who found the running copy's name (every abstract
// name is listed in /proc/net/unix) and asks it for its window `count` times, each time until
// the copy has closed the connection. 0 once every request reached the copy.
int connectAsNobody(char **argv)
{
    if (!becomeNobody())
        return 3;
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(QString::fromLocal8Bit(argv[2]));
        if (!socket.waitForConnected(10000))
            return 1;
        socket.write("activate\n");
        socket.waitForBytesWritten(10000);
        if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(10000))
            return 1;
    }
    return 0;
}

constexpr char kListenAsNobodyArgument[] = "--listen-as-nobody";

// Run as a second process: another user listening on a name. Says "ready" once it listens
// and "heard: " with every line a connection sends it.
int listenAsNobody(int argc, char **argv)
{
    if (!becomeNobody())
        return 3;
    QCoreApplication app(argc, argv);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server.listen(QString::fromLocal8Bit(argv[2])))
        return 4;
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                while (socket->canReadLine())
                    std::fprintf(stdout, "heard: %s", socket->readLine().constData());
                std::fflush(stdout);
            });
        }
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// The name the running copy of a profile listens on, as it tells its later starts.
QString publishedName(const QString &profile)
{
    QFile file(QDir(profile).filePath(QStringLiteral("dorvik.instance")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The refused requests that the single instance's lines in `log` count.
QList<int> refusalCounts(const QString &log)
{
    static const QRegularExpression line(QStringLiteral(R"(\] \[i\] single instance: requests from another user refused: (\d+)\n)"));
    QList<int> counts;
    for (const QRegularExpressionMatch &match : line.globalMatch(log))
        counts.append(match.captured(1).toInt());
    return counts;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // A second start on the same profile is refused and raises the first, across processes,
    // also when the temporary folder's path is longer than a socket's path may be.
    void secondStartRaisesTheFirst_data()
    {
        QTest::addColumn<int>("temporaryChars");
        QTest::newRow("usual temporary folder") << 0;
        QTest::newRow("temporary folder of 200 characters") << 200;
    }
    void secondStartRaisesTheFirst()
    {
        QFETCH(int, temporaryChars);
        QTemporaryDir longBase;
        QVERIFY(longBase.isValid());
        const QByteArray savedTemporary = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&] {
            if (savedTemporary.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", savedTemporary);
        });
        if (temporaryChars > 0) {
            const QString folder = longBase.path() + QLatin1Char('/')
                                 + QString(temporaryChars - longBase.path().size() - 1, QLatin1Char('t'));
            QCOMPARE(folder.size(), temporaryChars);
            QVERIFY(QDir().mkpath(folder));
            // For this process and the first copy it starts.
            qputenv("TMPDIR", QFile::encodeName(folder));
            QCOMPARE(QDir::tempPath(), folder);
        }
        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kHoldArgument), profile.path()});
        QVERIFY(first.waitForStarted());
        QVERIFY2(first.waitForReadyRead(10000), "the first copy did not start");
        QCOMPARE(first.readLine(), QByteArray("ready\n"));

        SingleInstance second(profile.path());
        QVERIFY(!second.acquire());
        QVERIFY(second.notifyRunning());
        QVERIFY2(first.waitForReadyRead(10000), "the first copy was not raised");
        QCOMPARE(first.readLine(), QByteArray("activated\n"));

        first.kill();
        QVERIFY(first.waitForFinished(5000));
        // Its process is gone: the profile is free again.
        SingleInstance after(profile.path());
        QVERIFY(after.acquire());
    }

    // Another user who reaches the running copy's socket never raises its window, and however
    // often it asks, the log gets a line a minute at the most, counting the refusals; the
    // user's own later start still raises the window.
    void anotherUsersRequestsAreRefusedAndCounted_data()
    {
        QTest::addColumn<int>("requests");
        QTest::newRow("one request") << 1;
        QTest::newRow("a thousand requests") << 1000;
    }
    void anotherUsersRequestsAreRefusedAndCounted()
    {
        if (geteuid() != 0)
            QSKIP("only root can start the request as another user");
        QFETCH(int, requests);
        QTemporaryDir profile;
        const qsizetype logBefore = AppLog::settled().size();
        {
            SingleInstance running(profile.path());
            QVERIFY(running.acquire());
            QSignalSpy raised(&running, &SingleInstance::activationRequested);
            QProcess other;
            other.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kConnectAsNobodyArgument), publishedName(profile.path()), QString::number(requests)});
            QVERIFY(other.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 60000);
            QVERIFY2(other.exitCode() != 3, "the requests could not be made as another user");
            QCOMPARE(other.exitCode(), 0);

            SingleInstance mine(profile.path());
            QVERIFY(mine.notifyRunning());
            QTRY_COMPARE(raised.size(), 1);
        }
        // The copy has ended: what it refused since its last line is counted too.
        const QList<int> counts = refusalCounts(AppLog::settled().mid(logBefore));
        QVERIFY2(!counts.isEmpty() && counts.size() <= 3, qPrintable(QStringLiteral("%1 lines").arg(counts.size())));
        QCOMPARE(std::accumulate(counts.cbegin(), counts.cend(), 0), requests);
    }

    // Another user listening on a name a start might look for: the profile's copy still
    // listens, its later starts raise it and say nothing to the other user's listener, also
    // once that listener is gone. A start that finds only the other user's listener (the copy
    // is still starting) reports that nothing was raised.
    void anotherUsersListenerIsNeverTold_data()
    {
        QTest::addColumn<bool>("earlierRunsName"); // else a name made from the profile alone
        QTest::addColumn<bool>("copyListens");
        QTest::newRow("a name made from the profile") << false << true;
        QTest::newRow("the name of an earlier run") << true << true;
        QTest::newRow("the name of an earlier run, while the copy starts") << true << false;
    }
    void anotherUsersListenerIsNeverTold()
    {
        if (geteuid() != 0)
            QSKIP("only root can listen as another user");
        QFETCH(bool, earlierRunsName);
        QFETCH(bool, copyListens);
        QTemporaryDir profile;
        QString name = QStringLiteral("dorvik-") + ProfileMark::of(profile.path());
        if (earlierRunsName) {
            SingleInstance earlier(profile.path());
            QVERIFY(earlier.acquire());
            name = publishedName(profile.path());
            QVERIFY(!name.isEmpty());
        }
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kListenAsNobodyArgument), name});
        QVERIFY(other.waitForStarted());
        QVERIFY2(other.waitForReadyRead(10000), "the other user's listener did not start");
        QCOMPARE(other.readLine(), QByteArray("ready\n"));
        const auto cleanUp = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished(5000);
        });

        SingleInstance running(profile.path());
        QLockFile starting(QDir(profile.path()).filePath(QStringLiteral("dorvik.lock")));
        if (copyListens)
            QVERIFY(running.acquire());
        else
            QVERIFY(starting.tryLock(0));
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        SingleInstance later(profile.path());
        QVERIFY(!later.acquire());
        QCOMPARE(later.notifyRunning(), copyListens);
        QTRY_COMPARE(raised.size(), copyListens ? 1 : 0);

        // Whatever the other user's listener heard came before this line.
        QLocalSocket marker;
        marker.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        marker.connectToServer(name);
        QVERIFY(marker.waitForConnected(10000));
        marker.write("marker\n");
        QVERIFY(marker.waitForBytesWritten(10000));
        QByteArray heard;
        QTRY_VERIFY_WITH_TIMEOUT((heard += other.readAll()).contains("heard: marker\n"), 10000);
        QCOMPARE(heard, QByteArray("heard: marker\n"));

        other.kill();
        QVERIFY(other.waitForFinished(5000));
        if (copyListens) {
            QVERIFY(SingleInstance(profile.path()).notifyRunning());
            QTRY_COMPARE(raised.size(), 2);
        }
    }

    // Other profiles never meet; a refused start finds nobody to raise when none listens.
    void profilesAreSeparate()
    {
        QTemporaryDir one;
        QTemporaryDir other;
        SingleInstance a(one.path());
        SingleInstance b(other.path());
        QVERIFY(a.acquire());
        QVERIFY(b.acquire());
        QSignalSpy raised(&a, &SingleInstance::activationRequested);
        SingleInstance c(one.path());
        QVERIFY(!c.acquire());
        QVERIFY(c.notifyRunning());
        QTRY_COMPARE(raised.size(), 1);
        QTemporaryDir empty;
        QVERIFY(!SingleInstance(empty.path()).notifyRunning());
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kHoldArgument) == 0)
        return holdInstance(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kConnectAsNobodyArgument) == 0)
        return connectAsNobody(argv);
    if (argc == 3 && std::strcmp(argv[1], kListenAsNobodyArgument) == 0)
        return listenAsNobody(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSingleInstance.moc"
