#include "Logger.h"

#include "LogFileAppender.h"

#include <QDateTime>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
// Set from the program's time-outs; read by the writer at every turn.
std::atomic<int> g_retryMs{200};
std::atomic<int> g_burstQuietMs{200};

std::chrono::milliseconds retryPeriod()
{
    return std::chrono::milliseconds(g_retryMs.load());
}
constexpr auto kGatherTime = std::chrono::milliseconds(5);
const QString kFileName = QStringLiteral("app.log");
// While app.log cannot be written, failed lines wait up to this many bytes; later ones are
// dropped and counted.
constexpr qsizetype kRetryBufferBytes = 8 * 1024 * 1024;
constexpr qsizetype kKeptBatchBytes = 256 * 1024;
constexpr int kLastCountTries = 5;

void printToConsole(QByteArrayView lines)
{
    std::fwrite(lines.data(), 1, size_t(lines.size()), stdout);
    std::fflush(stdout);
}

// The one background writer of the process. Callers only copy their line, followed by its
// line feed, to the end of the waiting text; the writer takes that text whole, prints it to
// the console, appends it to the file and keeps the lines that failed for the next retry
// pass. Printing here, not in the caller, means a console that does not keep up (a full
// pipe, a suspended terminal) never holds up the window's thread. A line costs its caller no
// allocation of its own, and no memory passes from one thread's allocator to another's.
class LogWriter
{
public:
    LogWriter()
        : m_thread([this] { run(); })
    {
    }

    ~LogWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // False once the writer is stopping: the line is then the caller's to print.
    bool post(QByteArrayView line)
    {
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            // A writer held up by a slow disk must not make the program hold every line
            // meanwhile; the caller is never made to wait either.
            if (m_incoming.size() + line.size() + 1 > Logger::queueBytes) {
                ++m_incomingDropped;
                return true;
            }
            wasEmpty = m_incoming.isEmpty();
            m_incoming.append(line);
            m_incoming.append('\n');
        }
        // The writer takes all waiting lines at once: only the first of them needs to wake it,
        // so a burst of lines from many threads costs one wake-up, not one each.
        if (wasEmpty)
            m_wake.notify_one();
        return true;
    }

private:
    void run()
    {
        auto nextRetry = Clock::now() + retryPeriod();
        auto lastLineAt = Clock::now();
        // The text taken last time, emptied: its room serves the lines that come next.
        QByteArray batch;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait_until(lock, nextRetry, [this] { return m_stopping || !m_incoming.isEmpty(); });
            // Lines come one by one from many threads: gathering them a moment makes a chunk
            // of many cost the one print, open, lock and write that a single line costs.
            if (!m_incoming.isEmpty())
                m_wake.wait_for(lock, kGatherTime, [this] { return m_stopping; });
            batch.swap(m_incoming);
            const qint64 droppedNow = std::exchange(m_incomingDropped, 0);
            m_dropped += droppedNow;
            const bool stopping = m_stopping;
            lock.unlock();

            if (!batch.isEmpty() || droppedNow > 0)
                lastLineAt = Clock::now();
            if (!batch.isEmpty()) {
                printToConsole(batch);
                append(batch);
            }
            // A burst's room is given back; an ordinary batch's is kept for the next.
            if (batch.capacity() > kKeptBatchBytes)
                batch = QByteArray();
            else
                batch.resize(0);
            if (Clock::now() >= nextRetry) {
                retryPass();
                nextRetry = Clock::now() + retryPeriod();
            }
            if (stopping) {
                reportDroppedAtEnd();
                return;
            }
            lock.lock();
            // A burst is over once a quiet period has gone by since the last lines were taken,
            // none has come since and nothing waits for a retry: what it lost is counted then,
            // in one line. A pause of the caller within the burst is far shorter.
            if (m_incoming.isEmpty() && m_incomingDropped == 0 && m_retry.isEmpty()
                && Clock::now() - lastLineAt >= std::chrono::milliseconds(g_burstQuietMs.load())) {
                lock.unlock();
                reportDropped();
                lock.lock();
            }
        }
    }

    // Lines still waiting for a retry when the program ends are not written: they are lost
    // like the dropped ones and counted with them. The count itself gets a few retry periods,
    // so another writer holding the file for a moment does not make it lost too.
    void reportDroppedAtEnd()
    {
        m_dropped += std::exchange(m_retry, QByteArray()).count('\n');
        for (int attempt = 0; m_dropped > 0 && attempt < kLastCountTries; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(retryPeriod());
            reportDropped();
        }
    }

    // Lines that fail wait for the next retry pass, within the buffer's bound.
    void append(QByteArrayView lines)
    {
        qsizetype written = 0;
        while (written < lines.size()) {
            const qsizetype done = LogFileAppender::appendLines(kFileName, lines.sliced(written));
            if (done == 0)
                break;
            written += done;
        }
        keep(lines.sliced(written));
    }

    // The oldest lines are the ones kept: what does not fit whole is dropped and counted.
    void keep(QByteArrayView lines)
    {
        if (lines.isEmpty())
            return;
        const qsizetype room = kRetryBufferBytes - m_retry.size();
        const qsizetype kept = lines.size() <= room ? lines.size() : LogFileAppender::wholeLines(lines, room);
        m_retry.append(lines.first(kept));
        m_dropped += lines.sliced(kept).count('\n');
    }

    void reportDropped()
    {
        if (m_dropped == 0)
            return;
        const QString message = Logger::droppedLinesMessage(m_dropped);
        if (LogFileAppender::appendLine(kFileName, Logger::formatLine(message, QDateTime::currentDateTime()).toUtf8()))
            m_dropped = 0;
    }

    void retryPass()
    {
        if (m_retry.isEmpty())
            return;
        const QByteArray waiting = std::exchange(m_retry, QByteArray());
        append(waiting);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Whole lines, each followed by "\n".
    QByteArray m_incoming;
    qint64 m_incomingDropped = 0;
    bool m_stopping = false;
    // Owned by the writer thread alone.
    QByteArray m_retry;
    qint64 m_dropped = 0;
    std::thread m_thread;
};

std::atomic<bool> g_writerGone{false};

struct WriterHolder
{
    LogWriter writer;
    ~WriterHolder() { g_writerGone = true; }
};

LogWriter *writer()
{
    if (g_writerGone)
        return nullptr;
    static WriterHolder holder;
    return &holder.writer;
}

constexpr QStringView kSecondFormat = u"yyyy-MM-dd HH:mm:ss";
constexpr qsizetype kSecondChars = 19; // "yyyy-MM-dd HH:mm:ss"
// "[" + the second + ".SSS] [i] "
constexpr qsizetype kStampBytes = 1 + kSecondChars + 4 + 6;

// The stamp of a line logged now, written to `out`. The local time of a line costs a look at
// the time-zone file each time; a thread's lines mostly fall within one second, so each
// thread keeps the text of its last second. Offsets from UTC change on whole seconds only, so
// the kept text is exact; a time zone the operator changes shows from the next second on.
// Plain characters, with nothing to destroy: a line may still be logged while the program's
// last objects go. False for a year past 9999, which has no room in the stamp.
bool stampNow(char *out)
{
    thread_local qint64 keptSecond = std::numeric_limits<qint64>::min();
    thread_local char keptText[kSecondChars];
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != keptSecond) {
        const QString text = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(kSecondFormat);
        if (text.size() != kSecondChars)
            return false;
        std::transform(text.cbegin(), text.cend(), keptText, [](QChar c) { return char(c.unicode()); });
        keptSecond = second;
    }
    const int msec = int(ms - second * 1000);
    *out++ = '[';
    out = std::copy_n(keptText, kSecondChars, out);
    const char stamp[] = {'.', char('0' + msec / 100), char('0' + msec / 10 % 10), char('0' + msec % 10), ']', ' ', '[', 'i', ']', ' '};
    std::copy_n(stamp, sizeof stamp, out);
    return true;
}

// Lines up to this many bytes are made on the caller's stack; a longer one gets memory of
// its own.
constexpr qsizetype kStackLineBytes = 4096;

void post(QByteArrayView line)
{
    LogWriter *w = writer();
    if (!w || !w->post(line))
        printToConsole(line.toByteArray() + '\n');
}

struct DroppedLinesWords
{
    std::mutex mutex;
    QString words = QString::fromUtf16(Logger::droppedLinesKey);
};

DroppedLinesWords &droppedLinesWords()
{
    // Never destroyed: the writer may count dropped lines while static objects go.
    static auto *words = new DroppedLinesWords;
    return *words;
}

} // namespace

void Logger::setPeriods(int retryMs, int burstQuietMs)
{
    g_retryMs = retryMs;
    g_burstQuietMs = burstQuietMs;
}

void Logger::setDroppedLinesWords(const QString &words)
{
    DroppedLinesWords &held = droppedLinesWords();
    std::lock_guard lock(held.mutex);
    held.words = words;
}

QString Logger::droppedLinesMessage(qint64 count)
{
    DroppedLinesWords &held = droppedLinesWords();
    std::lock_guard lock(held.mutex);
    return QString(held.words).replace(QStringLiteral("@count"), QString::number(count));
}

QString Logger::formatLine(const QString &message, const QDateTime &time)
{
    return QLatin1Char('[') + time.toString(kSecondFormat) + QLatin1Char('.')
         + QString::number(time.time().msec()).rightJustified(3, QLatin1Char('0')) + QLatin1String("] [i] ") + message;
}

void Logger::i(const QString &message)
{
    try {
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype bound = kStampBytes + utf8.requiredSpace(message.size());
        char stack[kStackLineBytes];
        QByteArray heap;
        char *line = stack;
        if (bound > kStackLineBytes) {
            heap.resize(bound);
            line = heap.data();
        }
        if (!stampNow(line)) {
            post(Logger::formatLine(message, QDateTime::currentDateTime()).toUtf8());
            return;
        }
        const char *end = utf8.appendToBuffer(line + kStampBytes, message);
        post(QByteArrayView(line, end - line));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "logger: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "logger: unknown failure\n");
    }
}
