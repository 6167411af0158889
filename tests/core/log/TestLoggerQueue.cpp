#include "core/log/Logger.h"
#include "core/util/Timeouts.h"

#include "ProcStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard output sent to /dev/null while it lives: the console copy of a burst of lines
// would otherwise fill the test runner's memory.
class QuietConsole
{
public:
    QuietConsole()
        : m_saved(::dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietConsole()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    QuietConsole(const QuietConsole &) = delete;
    QuietConsole &operator=(const QuietConsole &) = delete;

private:
    int m_saved;
};

// Appends what a non-blocking pipe holds now.
void readAvailable(int pipe, QByteArray &into)
{
    char chunk[65536];
    ssize_t got = 0;
    while ((got = ::read(pipe, chunk, sizeof chunk)) > 0)
        into.append(chunk, got);
}

constexpr char kBurstArgument[] = "--burst-then-exit";
constexpr int kExitBurstLines = 600;

// Run as a second process in a folder whose app.log is a pipe nobody reads yet: logs one
// line, which holds the writer, then 60 KB lines far beyond the writer's bound, says so on
// stderr, and once the pipe has its reader and the writer is writing again, as many more:
// one burst that overflows the writer both while it is held and while it writes. Then it
// ends the normal way at once.
int burstThenExit()
{
    logger.i(QStringLiteral("first line, which holds the writer"));
    QThread::msleep(200);
    const QString filler(60 * 1024, QLatin1Char('x'));
    for (int i = 0; i < kExitBurstLines / 2; ++i)
        logger.i(QStringLiteral("exit burst %1 ").arg(i) + filler);
    std::fputs("burst over\n", stderr);
    std::fflush(stderr);
    // Opening a pipe's writing end without waiting succeeds only once it has a reader.
    int probe = -1;
    while ((probe = ::open("app.log", O_WRONLY | O_NONBLOCK)) < 0)
        QThread::msleep(1);
    ::close(probe);
    // Long enough for the writer to take what waits and be writing it, far shorter than a pause
    // that ends a burst.
    QThread::msleep(100);
    for (int i = kExitBurstLines / 2; i < kExitBurstLines; ++i)
        logger.i(QStringLiteral("exit burst %1 ").arg(i) + filler);
    return 0;
}

constexpr char kPausedBurstArgument[] = "--burst-with-a-pause";
constexpr int kPartLines = 400;
constexpr int kPauseGapMs = 50;

// Run as a second process in a folder whose app.log is a pipe nobody reads yet, with a quiet
// period far longer than any pause within its burst: logs a first part far beyond what the
// writer holds, then pauses, a short line every few milliseconds, until a line on standard
// input; then a second part as large. Says on stderr when each part is logged and, once
// standard input ends, how many lines it logged in all.
int burstWithAPause()
{
    Timeouts patient = Timeouts::current();
    patient.logBurstQuietMs = 5000;
    Timeouts::replace(patient);
    const QString filler(60 * 1024, QLatin1Char('x'));
    int logged = 0;
    for (int i = 0; i < kPartLines; ++i, ++logged)
        logger.i(QStringLiteral("first part %1 ").arg(i) + filler);
    std::fputs("first part logged\n", stderr);
    std::fflush(stderr);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (::poll(&input, 1, kPauseGapMs) == 0)
        logger.i(QStringLiteral("pause %1").arg(logged++));
    char line[16];
    if (::read(STDIN_FILENO, line, sizeof line) <= 0)
        return 2;
    for (int i = 0; i < kPartLines; ++i, ++logged)
        logger.i(QStringLiteral("second part %1 ").arg(i) + filler);
    std::fputs("second part logged\n", stderr);
    std::fflush(stderr);
    while (::read(STDIN_FILENO, line, sizeof line) > 0) {
    }
    std::fprintf(stderr, "logged %d\n", logged);
    std::fflush(stderr);
    return 0;
}

// The numbers that the lines counting dropped lines give, in the order of the lines.
QList<int> droppedCounts(const QString &text)
{
    static const QRegularExpression dropped(QStringLiteral(u"\\] \\[i\\] 丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上\n"));
    QList<int> counts;
    for (const QRegularExpressionMatch &match : dropped.globalMatch(text))
        counts.append(match.captured(1).toInt());
    return counts;
}

// A second process of this test, run with one argument in a folder of its own whose app.log
// is a pipe nobody reads yet; its console copy goes nowhere.
class PipeLoggedChild
{
public:
    bool start(const char *argument)
    {
        m_log = QDir(m_folder.path()).filePath(QStringLiteral("app.log")).toLocal8Bit();
        if (!m_folder.isValid() || ::mkfifo(m_log.constData(), 0600) != 0)
            return false;
        process.setWorkingDirectory(m_folder.path());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(argument)});
        return process.waitForStarted();
    }
    // The reading end of its app.log, without waiting.
    int openLog() const { return ::open(m_log.constData(), O_RDONLY | O_NONBLOCK); }

    QProcess process;

private:
    QTemporaryDir m_folder;
    QByteArray m_log;
};

} // namespace

// The writer's queue while app.log cannot keep up: app.log is a pipe nobody reads yet, so
// the writer waits in its first append as it would on a stalled disk.
class TestLoggerQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The reader closes the pipe while the writer may still be writing to it.
        std::signal(SIGPIPE, SIG_IGN);
        QFile::remove(QStringLiteral("app.log"));
        QCOMPARE(::mkfifo("app.log", 0600), 0);
    }

    void heldBackWriterBoundsItsQueueAndCountsWhatItDrops()
    {
        logger.i(QStringLiteral("first line, which holds the writer"));
        QTest::qWait(200);

        // The peak from here on; without the reset the peak so far stands in for it.
        ProcStatus::resetPeak();
        const qint64 beforeKb = ProcStatus::value("VmRSS");
        QVERIFY(beforeKb > 0);

        constexpr int kLines = 300000;
        const QString filler(1000, QLatin1Char('q'));
        // Until the writer has caught up: it prints what it kept of the burst as it goes on.
        std::optional<QuietConsole> quiet(std::in_place);
        for (int i = 0; i < kLines; ++i)
            logger.i(QStringLiteral("burst %1 ").arg(i) + filler);
        [[maybe_unused]] const qint64 grownKb = ProcStatus::value("VmHWM") - beforeKb;

        // Let the writer go and read everything it writes: first the line that counts the
        // dropped ones, then, once a line logged after it arrives, every burst line it kept.
        const int pipe = ::open("app.log", O_RDONLY | O_NONBLOCK);
        QVERIFY(pipe >= 0);
        QByteArray received;
        const auto readAll = [&] { readAvailable(pipe, received); };
        const QByteArray countText = QStringLiteral(u"行日志: app.log 无法写入或日志写入跟不上").toUtf8();
        const bool counted = QTest::qWaitFor([&] { return readAll(), received.contains(countText); }, 60000);
        int mark = 0;
        const bool drained = counted && QTest::qWaitFor(
                                 [&] {
                                     readAll();
                                     logger.i(QStringLiteral("after the burst %1").arg(++mark));
                                     return received.contains("] [i] after the burst ");
                                 },
                                 60000);
        quiet.reset();
        // Later lines go to a plain file again.
        ::unlink("app.log");
        ::close(pipe);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Not under a sanitizer: its quarantine or shadow memory grows with what is allocated.
        // The burst is 300 MB of text: what may grow is the full queue and a megabyte beside it.
        constexpr qint64 kBesideQueueBytes = 1024 * 1024;
        QVERIFY2(grownKb * 1024 < Logger::queueBytes + kBesideQueueBytes, qPrintable(QStringLiteral("grew by %1 kB").arg(grownKb)));
#endif
        QVERIFY(counted);
        QVERIFY(drained);

        const QString text = QString::fromUtf8(received);
        const QRegularExpression dropped(QStringLiteral(u"丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上"));
        const QRegularExpressionMatch count = dropped.match(text);
        QVERIFY2(count.hasMatch(), "no line counts the dropped lines");
        const qsizetype written = text.count(QStringLiteral("] [i] burst "));
        QVERIFY2(written > 0 && count.captured(1).toInt() > 0,
                 qPrintable(QStringLiteral("%1 written, %2 dropped").arg(written).arg(count.captured(1))));
        QCOMPARE(written + count.captured(1).toInt(), kLines);
        // The oldest lines are the ones kept.
        QVERIFY(text.contains(QStringLiteral("] [i] burst 0 ")));
        QVERIFY(!text.contains(QStringLiteral("] [i] burst %1 ").arg(kLines - 1)));
    }

    // A writer that falls behind a burst while app.log can be written (its reader is slow):
    // what it could not take is counted once the burst is over, in one line.
    void writerFallingBehindCountsItsDropsInOneLine()
    {
        QFile::remove(QStringLiteral("app.log"));
        QCOMPARE(::mkfifo("app.log", 0600), 0);
        const int pipe = ::open("app.log", O_RDONLY | O_NONBLOCK);
        QVERIFY(pipe >= 0);
        QByteArray received;
        const auto readSome = [&] {
            char chunk[65536];
            const ssize_t got = ::read(pipe, chunk, sizeof chunk);
            if (got > 0)
                received.append(chunk, got);
            return got > 0;
        };

        constexpr int kLines = 300000;
        std::optional<QuietConsole> quiet(std::in_place);
        std::atomic<bool> over{false};
        std::thread burst([&over] {
            const QString filler(1000, QLatin1Char('r'));
            for (int i = 0; i < kLines; ++i)
                logger.i(QStringLiteral("behind %1 ").arg(i) + filler);
            over = true;
        });
        // About 13 MB a second: each of the writer's batches waits long enough for the burst
        // to fill the queue again.
        while (!over) {
            readSome();
            QThread::msleep(5);
        }
        burst.join();
        // The count comes once the writer has caught up; a line logged after it shows that
        // no second count follows.
        const QByteArray countText = QStringLiteral(u"行日志: app.log 无法写入或日志写入跟不上").toUtf8();
        const auto drain = [&] {
            while (readSome()) {
            }
        };
        const bool counted = QTest::qWaitFor([&] { return drain(), received.contains(countText); }, 60000);
        logger.i(QStringLiteral("after the fall"));
        const bool drained = counted && QTest::qWaitFor([&] { return drain(), received.contains("] [i] after the fall"); }, 60000);
        quiet.reset();
        ::unlink("app.log");
        ::close(pipe);
        QVERIFY(drained);

        const QString text = QString::fromUtf8(received);
        // Counted in one line.
        const QList<int> counts = droppedCounts(text);
        QCOMPARE(counts.size(), 1);
        const int count = counts.first();
        const qsizetype written = text.count(QStringLiteral("] [i] behind "));
        QVERIFY2(written > 0 && count > 0, qPrintable(QStringLiteral("%1 written, %2 dropped").arg(written).arg(count)));
        QCOMPARE(written + count, kLines);
    }

    // A burst with a pause in it, shorter than the writer's quiet period, during which the
    // writer catches up: what the burst dropped is counted in one line, not one a part.
    void pauseWithinABurstCountsInOneLine()
    {
        PipeLoggedChild pipeLogged;
        QVERIFY(pipeLogged.start(kPausedBurstArgument));
        QProcess &child = pipeLogged.process;
        QByteArray said;
        const auto childSays = [&](const QByteArray &text) {
            return QTest::qWaitFor([&] { return (said += child.readAllStandardError()).contains(text) || child.state() != QProcess::Running; }, 60000)
                && said.contains(text);
        };
        QVERIFY2(childSays("first part logged\n"), said.constData());

        // The writer catches up with the first part and goes on with the pause's lines.
        const int pipe = pipeLogged.openLog();
        QVERIFY(pipe >= 0);
        QByteArray received;
        const auto drain = [&] { readAvailable(pipe, received); };
        const bool paused = QTest::qWaitFor([&] { return drain(), received.count("] [i] pause ") >= 5; }, 60000);
        // Held again: the pipe is not read while the second part is logged.
        child.write("go\n");
        const bool secondLogged = childSays("second part logged\n");
        const QByteArray countText = QStringLiteral(u"行日志: app.log 无法写入或日志写入跟不上").toUtf8();
        const bool counted = QTest::qWaitFor([&] { return drain(), received.contains(countText); }, 60000);
        child.closeWriteChannel();
        const bool ended = QTest::qWaitFor([&] { return drain(), child.state() == QProcess::NotRunning; }, 60000);
        drain();
        ::close(pipe);
        QVERIFY(paused);
        QVERIFY(secondLogged);
        QVERIFY(counted);
        QVERIFY(ended);
        QCOMPARE(child.exitCode(), 0);

        said += child.readAllStandardError();
        const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("logged (\\d+)\n")).match(QString::fromUtf8(said));
        QVERIFY2(total.hasMatch(), said.constData());
        const QString text = QString::fromUtf8(received);
        // Counted in one line.
        const QList<int> counts = droppedCounts(text);
        QCOMPARE(counts.size(), 1);
        const int count = counts.first();
        const qsizetype written = text.count(QStringLiteral("] [i] first part ")) + text.count(QStringLiteral("] [i] pause "))
                                + text.count(QStringLiteral("] [i] second part "));
        // Both parts lost lines.
        QVERIFY(text.count(QStringLiteral("] [i] first part ")) < kPartLines);
        QVERIFY(text.count(QStringLiteral("] [i] second part ")) < kPartLines);
        QCOMPARE(written + count, total.captured(1).toInt());
    }

    // A burst that overflows the writer right before a normal exit: the lines it dropped are
    // counted in exactly one line, whole, before the program has ended, every time.
    void burstBeforeExitIsCountedInOneLine()
    {
        const QByteArray countText = QStringLiteral(u"行日志: app.log 无法写入或日志写入跟不上").toUtf8();
        const QRegularExpression dropped(QStringLiteral(u"\\] \\[i\\] 丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上\n"));
        for (int run = 1; run <= 10; ++run) {
            PipeLoggedChild pipeLogged;
            QVERIFY(pipeLogged.start(kBurstArgument));
            QProcess &child = pipeLogged.process;
            QVERIFY2(QTest::qWaitFor([&] { return child.readAllStandardError().contains("burst over") || child.state() != QProcess::Running; }, 60000)
                         && child.state() == QProcess::Running,
                     "the burst did not end");

            // Read everything until the child has ended and nothing is left.
            const int pipe = pipeLogged.openLog();
            QVERIFY(pipe >= 0);
            QByteArray received;
            const auto drain = [&] { readAvailable(pipe, received); };
            const bool ended = QTest::qWaitFor([&] { return drain(), child.state() == QProcess::NotRunning; }, 60000);
            drain();
            ::close(pipe);
            QVERIFY2(ended, "the child did not end");
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);

            const QString text = QString::fromUtf8(received);
            QRegularExpressionMatchIterator counts = dropped.globalMatch(text);
            QVERIFY2(counts.hasNext(), qPrintable(QStringLiteral("run %1: no line counts the dropped lines").arg(run)));
            const int count = counts.next().captured(1).toInt();
            // Once, and whole: no second count and no cut one.
            QCOMPARE(text.count(QString::fromUtf8(countText)), 1);
            const qsizetype written = text.count(QStringLiteral("] [i] exit burst "));
            QVERIFY2(written > 0 && count > 0, qPrintable(QStringLiteral("run %1: %2 written, %3 dropped").arg(run).arg(written).arg(count)));
            QCOMPARE(written + count, kExitBurstLines);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], kBurstArgument) == 0)
        return burstThenExit();
    if (argc == 2 && std::strcmp(argv[1], kPausedBurstArgument) == 0)
        return burstWithAPause();
    QCoreApplication app(argc, argv);
    TestLoggerQueue test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestLoggerQueue.moc"
