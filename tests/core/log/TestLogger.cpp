#include "core/log/Logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

    void appendsToFileWithLineBreakInside()
    {
        logger.i(QStringLiteral("first\nsecond"));
        QTRY_VERIFY(logContains(QStringLiteral("[i] first\nsecond\n")));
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
        // The next retry pass, 200 ms later at the most, writes it.
        QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("held back")), 2000);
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
        QTRY_VERIFY_WITH_TIMEOUT(logContains(QStringLiteral("held back by another process")), 2000);
        QCOMPARE(logLines().filter(QStringLiteral("held back by another process")).size(), 1);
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
                                 5000);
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
    QCoreApplication app(argc, argv);
    TestLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestLogger.moc"
