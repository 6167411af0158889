#include "core/log/LogFileAppender.h"
#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/util/Timeouts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QScopeGuard>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr char kHoldLockArgument[] = "--hold-lock";

// Run as a second process: takes the log's lock, says so on standard output and keeps the
// lock until a line (or the end) arrives on standard input.
int holdLock(const char *fileName)
{
    const int fd = ::open(fileName, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return 2;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char answer[16];
    const ssize_t got = ::read(STDIN_FILENO, answer, sizeof answer);
    (void)got;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return 0;
}

// The console copy of the log while it lives: standard output goes to a pipe that a thread
// of its own reads at once, so the writer never waits for it. The writer prints lines before
// it appends them, and takes them in order: once a line is printed, every line printed before
// it was tried.
class ConsoleCopy
{
public:
    ConsoleCopy()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        m_reader = std::thread([this, pipe = ends[0]] {
            char chunk[65536];
            ssize_t got = 0;
            while ((got = ::read(pipe, chunk, sizeof chunk)) > 0) {
                std::lock_guard lock(m_mutex);
                m_printed.append(chunk, got);
            }
            ::close(pipe);
        });
    }
    ~ConsoleCopy()
    {
        std::fflush(stdout);
        // The pipe's last writing end goes: the reader sees its end.
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        if (m_reader.joinable())
            m_reader.join();
    }
    ConsoleCopy(const ConsoleCopy &) = delete;
    ConsoleCopy &operator=(const ConsoleCopy &) = delete;

    bool waitFor(const QByteArray &text, int timeoutMs = 60000)
    {
        return m_reader.joinable() && QTest::qWaitFor(
                   [&] {
                       std::lock_guard lock(m_mutex);
                       return m_printed.contains(text);
                   },
                   timeoutMs);
    }

private:
    int m_saved = -1;
    std::mutex m_mutex;
    QByteArray m_printed;
    std::thread m_reader;
};

constexpr char kExitWhileWaitingArgument[] = "--exit-while-lines-wait";
constexpr int kWaitingLines = 50;

// Run as a second process: holds app.log's lock itself, so its lines wait for a retry, with a
// retry period longer than its run. Once the writer has tried every line, lets the lock go and
// ends the normal way at once, its lines still waiting.
int exitWhileLinesWait(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Timeouts patient = Timeouts::current();
    patient.logRetryMs = 60000;
    Timeouts::replace(patient);
    const int fd = ::open("app.log", O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return 2;
    {
        ConsoleCopy console;
        for (int i = 0; i < kWaitingLines; ++i)
            logger.i(QStringLiteral("waiting %1").arg(i));
        if (!console.waitFor(QStringLiteral("] [i] waiting %1\n").arg(kWaitingLines - 1).toUtf8()))
            return 3;
        // Printed in a later turn of the writer than the lines before it: those were tried.
        logger.i(QStringLiteral("after the waiting lines"));
        if (!console.waitFor(QByteArrayLiteral("] [i] after the waiting lines\n")))
            return 3;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return 0;
}

QStringList logLines()
{
    QFile file(QStringLiteral("app.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool logContains(const QString &text)
{
    return QString::fromUtf8([] {
               QFile file(QStringLiteral("app.log"));
               return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
           }())
        .contains(text);
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    // The checks below count lines: start from an empty log, also when the test is run again.
    void initTestCase() { QFile::remove(QStringLiteral("app.log")); }

    void formatsOneLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("example") << QStringLiteral("App started")
                                 << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42))
                                 << QStringLiteral("[2024-03-05 14:07:09.042] [i] App started");
        QTest::newRow("afternoon hour is 24-hour") << QStringLiteral("x")
                                                   << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
                                                   << QStringLiteral("[2024-12-31 23:59:59.999] [i] x");
        QTest::newRow("chinese and line break") << QStringLiteral(u"保存\n数据")
                                                << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))
                                                << QStringLiteral(u"[2024-01-02 03:04:05.006] [i] 保存\n数据");
    }

    void formatsOneLine()
    {
        QFETCH(QString, message);
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(Logger::formatLine(message, time), expected);
    }

    // Text from a miner cannot forge log lines and cannot flood the log.
    void outsideTextIsOneBoundedLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral(u"STATUS=S,Msg=好") << QStringLiteral(u"STATUS=S,Msg=好");
        QTest::newRow("forged line") << QStringLiteral("ok\r\n[2024-01-01 00:00:00.000] [i] fake")
                                     << QStringLiteral("ok\\r\\n[2024-01-01 00:00:00.000] [i] fake");
        QTest::newRow("tab, NUL, escape, separator")
            << (QStringLiteral("a\tb") + QChar(u'\0') + QChar(0x1b) + QChar(0x2028))
            << QStringLiteral("a\\tb\\u0000\\u001b\\u2028");
        QTest::newRow("long") << QString(LogText::maxChars + 5, QLatin1Char('x'))
                              << QString(LogText::maxChars, QLatin1Char('x'))
                + QStringLiteral(u"…(已截断, 共 %1 字符)").arg(LogText::maxChars + 5);
        // An emoji across the bound is left out whole rather than cut in half.
        QTest::newRow("long, a pair across the bound")
            << QString(LogText::maxChars - 1, QLatin1Char('x')) + QStringLiteral(u"😀tail")
            << QString(LogText::maxChars - 1, QLatin1Char('x'))
                + QStringLiteral(u"…(已截断, 共 %1 字符)").arg(LogText::maxChars + 5);
    }

    // A batch of replies: each one made safe and cut on its own.
    void outsideTextsEachBounded()
    {
        const QString longReply = QString(LogText::maxChars + 1, QLatin1Char('y'));
        QCOMPARE(LogText::outside(QStringList{QStringLiteral("a\nb"), longReply, QStringLiteral("c")}),
                 QStringLiteral("a\\nb, ") + QString(LogText::maxChars, QLatin1Char('y'))
                     + QStringLiteral(u"…(已截断, 共 %1 字符), c").arg(LogText::maxChars + 1));
    }

    void outsideTextIsOneBoundedLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LogText::outside(text), expected);
    }

    // A long path keeps its head and its end (the file's name), the cut marked between them.
    void longPathKeepsItsEnds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString bounded = QStringLiteral("/p/") + QString(LogText::maxPathChars - 10, QLatin1Char('a')) + QStringLiteral("/x.db");
        QTest::newRow("within the bound") << bounded << bounded;
        const QString deep = QStringLiteral("/home/") + QString(2430, QLatin1Char('d')) + QStringLiteral("/machine_log_table.db");
        const qsizetype head = LogText::maxPathChars / 3;
        QTest::newRow("2 430 characters")
            << deep << deep.first(head) + QStringLiteral(u"…(已截断, 共 %1 字符)").arg(deep.size())
                           + deep.last(LogText::maxPathChars - head);
        // An emoji across either end of the cut is left out whole, never cut in half.
        const QString marker = QStringLiteral(u"…(已截断, 共 %1 字符)");
        const QString headPair = QString(head - 1, QLatin1Char('h')) + QStringLiteral(u"😀") + QString(3000, QLatin1Char('m'))
                               + QString(200, QLatin1Char('t'));
        QTest::newRow("pair across the head's end")
            << headPair << QString(head - 1, QLatin1Char('h')) + marker.arg(headPair.size())
                               + QString(LogText::maxPathChars - head + 1, QLatin1Char('t'));
        const QString tailPair = QString(100, QLatin1Char('h')) + QString(3000, QLatin1Char('m')) + QStringLiteral(u"😀")
                               + QString(LogText::maxPathChars - head - 1, QLatin1Char('t'));
        QTest::newRow("pair across the tail's start")
            << tailPair << QString(head, QLatin1Char('h')) + marker.arg(tailPair.size())
                               + QString(LogText::maxPathChars - head - 1, QLatin1Char('t'));
    }
    void longPathKeepsItsEnds()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(LogText::path(path), expected);
    }

    void appendsToFileWithLineBreakInside()
    {
        logger.i(QStringLiteral("first\nsecond"));
        QTRY_VERIFY(logContains(QStringLiteral("[i] first\nsecond\n")));
    }

    // The stamp is the local time of the moment, milliseconds and all, in any time zone and
    // on both sides of a second's turn. A new time zone shows from the next second on.
    void stampsTheLocalTimeOfTheMoment()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "UTC-08:45");
        const auto restore = qScopeGuard([&zone] { zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone); });
        QTest::qSleep(1000);
        QList<QPair<QDateTime, QDateTime>> spans;
        for (int i = 0; i < 40; ++i) {
            const QDateTime before = QDateTime::currentDateTime();
            logger.i(QStringLiteral("stamp-") + QString::number(i));
            spans.append({before, QDateTime::currentDateTime()});
            QTest::qSleep(30);
        }
        QTRY_VERIFY(logContains(QStringLiteral("stamp-39")));
        const QRegularExpression stamped(QStringLiteral(R"(^\[([0-9 :.-]{23})\] \[i\] stamp-(\d+)$)"));
        int seen = 0;
        for (const QString &line : logLines()) {
            const QRegularExpressionMatch match = stamped.match(line);
            if (!match.hasMatch())
                continue;
            const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            const auto &[before, after] = spans.at(match.captured(2).toInt());
            QVERIFY2(at.isValid() && before.toMSecsSinceEpoch() <= at.toMSecsSinceEpoch()
                         && at.toMSecsSinceEpoch() <= after.toMSecsSinceEpoch(),
                     qPrintable(line));
            ++seen;
        }
        QCOMPARE(seen, 40);
    }

    void retriesWhileAnotherWriterHoldsTheLock()
    {
        const int fd = ::open("app.log", O_WRONLY | O_APPEND | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        logger.i(QStringLiteral("held back"));
        QTest::qWait(1000);
        QVERIFY(!logContains(QStringLiteral("held back")));
        ::flock(fd, LOCK_UN);
        ::close(fd);
        // A later retry pass writes it.
        QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("held back")), 30000);
    }

    // While the file cannot be written, failed lines wait within a bound; the dropped ones are
    // counted once writing works again.
    void retryBufferIsBoundedAndCountsWhatItDrops()
    {
        const int fd = ::open("app.log", O_WRONLY | O_APPEND | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        constexpr int kLines = 1500;
        const QString filler(8 * 1024, QLatin1Char('f'));
        int markers = 0;
        {
            ConsoleCopy console;
            for (int i = 0; i < kLines; ++i)
                logger.i(QStringLiteral("bounded %1 ").arg(i) + filler);
            // Past the buffer's 1 024 lines the rest are dropped only once they have been
            // tried: the lock goes once the writer has tried every line, which a line printed
            // after them shows. One that comes while the writer's queue is full is dropped too.
            do {
                logger.i(QStringLiteral("after the bounded lines"));
                ++markers;
            } while (markers < 60 && !console.waitFor(QByteArrayLiteral("] [i] after the bounded lines\n"), 1000));
        }
        ::flock(fd, LOCK_UN);
        ::close(fd);

        const QRegularExpression dropped(QStringLiteral(u"丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上"));
        QTRY_VERIFY_WITH_TIMEOUT(dropped.match(logLines().join(u'\n')).hasMatch(), 60000);
        const QStringList lines = logLines();
        const qsizetype written = lines.filter(QStringLiteral("] [i] bounded ")).size();
        const int count = dropped.match(lines.join(u'\n')).captured(1).toInt();
        QVERIFY2(written > 0 && count > 0, qPrintable(QStringLiteral("%1 %2").arg(written).arg(count)));
        QCOMPARE(written + lines.filter(QStringLiteral("] [i] after the bounded lines")).size() + count, kLines + markers);
        // The oldest lines are the ones kept.
        QVERIFY(lines.filter(QStringLiteral("] [i] bounded 0 ")).size() == 1);
        QVERIFY(lines.filter(QStringLiteral("] [i] bounded %1 ").arg(kLines - 1)).isEmpty());
    }

    // Lines still waiting for a retry when the program ends are never written: they are
    // counted with the dropped ones, in the line written at the end.
    void linesWaitingAtExitAreCounted()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess child;
        child.setWorkingDirectory(folder.path());
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kExitWhileWaitingArgument)});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        QFile file(QDir(folder.path()).filePath(QStringLiteral("app.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch count
            = QRegularExpression(QStringLiteral(u"\\] \\[i\\] 丢弃了 (\\d+) 行日志: app.log 无法写入或日志写入跟不上\n")).match(text);
        QVERIFY2(count.hasMatch(), qPrintable(text));
        // The last line may have been written after the lock went; the others waited.
        QCOMPARE(text.count(QStringLiteral("] [i] waiting ")), 0);
        QCOMPARE(count.captured(1).toInt() + text.count(QStringLiteral("] [i] after the waiting lines\n")), kWaitingLines + 1);
    }

    // The same, with the lock held by another running program.
    void retriesWhileAnotherProcessHoldsTheLock()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kHoldLockArgument), QStringLiteral("app.log")});
        QVERIFY(holder.waitForStarted());
        QVERIFY2(holder.waitForReadyRead(5000), "the second process could not take the lock");
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));
        logger.i(QStringLiteral("held back by another process"));
        QTest::qWait(1000);
        QVERIFY(!logContains(QStringLiteral("held back by another process")));
        holder.write("release\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(5000));
        QCOMPARE(holder.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("held back by another process")), 30000);
        QCOMPARE(logLines().filter(QStringLiteral("held back by another process")).size(), 1);
    }

    // A write that stopped short counts only the lines that reached the file whole: the cut
    // line is written again, whole, by the retry.
    void countsOnlyWholeLinesOfAShortWrite_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("whole");
        // "one\n" "two\n" "three\n": lines end after 4, 8 and 14 bytes.
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("within the first line") << 3 << 0;
        QTest::newRow("the first line exactly") << 4 << 4;
        QTest::newRow("into the third line") << 10 << 8;
        QTest::newRow("everything") << 14 << 14;
    }

    void countsOnlyWholeLinesOfAShortWrite()
    {
        QFETCH(int, written);
        QTEST(int(LogFileAppender::wholeLines("one\ntwo\nthree\n", written)), "whole");
    }

    // Lines logged together go out in chunks of whole lines under one lock each; a line
    // longer than a chunk still goes whole, alone.
    void appendsWholeLinesAChunkAtATime_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("first"); // lines the first call appends
        const int half = int(LogFileAppender::chunkBytes / 2);
        QTest::newRow("all within a chunk") << QList<int>{10, 20, 30} << 3;
        QTest::newRow("the third would overflow the chunk") << QList<int>{half - 1, half - 1, 10} << 2;
        QTest::newRow("a line longer than a chunk") << QList<int>{2 * half + 5, 10} << 1;
    }

    void appendsWholeLinesAChunkAtATime()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, first);
        const QString file = QStringLiteral("chunks.log");
        QFile::remove(file);
        const auto cleanUp = qScopeGuard([&] { QFile::remove(file); });
        QByteArray expected;
        qsizetype firstBytes = 0;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            expected += QByteArray(sizes.at(i), char('a' + i)) + '\n';
            if (i < first)
                firstBytes = expected.size();
        }
        QCOMPARE(LogFileAppender::appendLines(file, expected), firstBytes);
        qsizetype written = firstBytes;
        while (written < expected.size()) {
            const qsizetype done = LogFileAppender::appendLines(file, QByteArrayView(expected).sliced(written));
            QVERIFY(done > 0);
            written += done;
        }
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), expected);

        // Nothing while another writer holds the lock.
        const int fd = ::open("chunks.log", O_WRONLY | O_APPEND);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(LogFileAppender::appendLines(file, expected), 0);
        ::close(fd);
        QCOMPARE(QFileInfo(file).size(), expected.size());
    }

    void concurrentThreadsWriteWholeLines()
    {
        constexpr int perThread = 500;
        auto work = [](QChar tag) {
            for (int i = 0; i < perThread; ++i)
                logger.i(QString(40, tag) + QString::number(i));
        };
        std::thread a(work, QLatin1Char('a'));
        std::thread b(work, QLatin1Char('b'));
        a.join();
        b.join();
        const QRegularExpression whole(
            QRegularExpression::anchoredPattern(QStringLiteral(R"(\[[0-9 :.-]{23}\] \[i\] (a{40}|b{40})\d+)")));
        QTRY_VERIFY_WITH_TIMEOUT(logContains(QString(40, QLatin1Char('b')) + QString::number(perThread - 1))
                                     && logContains(QString(40, QLatin1Char('a')) + QString::number(perThread - 1)),
                                 30000);
        int seen = 0;
        for (const QString &line : logLines()) {
            if (line.contains(QStringLiteral("aaaa")) || line.contains(QStringLiteral("bbbb"))) {
                QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
                ++seen;
            }
        }
        QCOMPARE(seen, 2 * perThread);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kHoldLockArgument) == 0)
        return holdLock(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], kExitWhileWaitingArgument) == 0)
        return exitWhileLinesWait(argc, argv);
    QCoreApplication app(argc, argv);
    TestLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestLogger.moc"
