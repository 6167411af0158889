#include "ui/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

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

constexpr char kNotifyAsNobodyArgument[] = "--notify-as-nobody";
constexpr uid_t kNobody = 65534;

// Run as a second process: another user's start asking the running copy for its window.
int notifyAsNobody(char **argv)
{
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
        return 3;
    return SingleInstance(QString::fromLocal8Bit(argv[2])).notifyRunning() ? 0 : 1;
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

    // Another user's start reaches the running copy's socket but never raises its window.
    void anotherUsersStartIsRefused()
    {
        if (geteuid() != 0)
            QSKIP("only root can start the request as another user");
        QTemporaryDir profile;
        SingleInstance running(profile.path());
        QVERIFY(running.acquire());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kNotifyAsNobodyArgument), profile.path()});
        QVERIFY(other.waitForStarted());
        QTRY_COMPARE(other.state(), QProcess::NotRunning);
        QVERIFY2(other.exitCode() != 3, "the request could not be made as another user");
        QTest::qWait(300);
        QCOMPARE(raised.size(), 0);

        SingleInstance mine(profile.path());
        QVERIFY(mine.notifyRunning());
        QTRY_COMPARE(raised.size(), 1);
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
    if (argc == 3 && std::strcmp(argv[1], kNotifyAsNobodyArgument) == 0)
        return notifyAsNobody(argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSingleInstance.moc"
