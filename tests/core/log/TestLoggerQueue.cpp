#include "core/log/Logger.h"

#include "ProcStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

#include <csignal>
#include <fcntl.h>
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
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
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
        const auto readAll = [&] {
            char chunk[65536];
            ssize_t got = 0;
            while ((got = ::read(pipe, chunk, sizeof chunk)) > 0)
                received.append(chunk, got);
        };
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
        const QRegularExpression dropped(QStringLiteral(u"\\] \\[i\\] 丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上\n"));
        QRegularExpressionMatchIterator counts = dropped.globalMatch(text);
        QVERIFY2(counts.hasNext(), "no line counts the dropped lines");
        const int count = counts.next().captured(1).toInt();
        QVERIFY2(!counts.hasNext(), "the dropped lines are counted in more than one line");
        const qsizetype written = text.count(QStringLiteral("] [i] behind "));
        QVERIFY2(written > 0 && count > 0, qPrintable(QStringLiteral("%1 written, %2 dropped").arg(written).arg(count)));
        QCOMPARE(written + count, kLines);
    }
};

QTEST_GUILESS_MAIN(TestLoggerQueue)
#include "TestLoggerQueue.moc"
