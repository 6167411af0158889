#include "Logger.h"

#include "LogFileAppender.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRetryPeriod = std::chrono::milliseconds(200);
constexpr auto kGatherTime = std::chrono::milliseconds(5);
const QString kFileName = QStringLiteral("app.log");
// While app.log cannot be written, failed lines wait up to this many bytes; later ones are
// dropped and counted.
constexpr qsizetype kRetryBufferBytes = 8 * 1024 * 1024;
// What a queued line costs beside its text: its list entry and its allocation.
constexpr qsizetype kEntryBytes = 128;

// Each line followed by a line feed, with one flush for them all.
void printToConsole(const QByteArray *lines, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::fwrite(lines[i].constData(), 1, size_t(lines[i].size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

// The one background writer of the process. Callers only queue a line; the writer prints
// the lines it takes to the console, appends them to the file and keeps the ones that failed
// for the next retry pass. Printing here, not in the caller, means a console that does not
// keep up (a full pipe, a suspended terminal) never holds up the window's thread.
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
    bool post(QByteArray line)
    {
        // The UTF-8 conversion reserves three bytes a character; a waiting line keeps only
        // what it holds.
        line.squeeze();
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            // A writer held up by a slow disk must not make the program hold every line
            // meanwhile; the caller is never made to wait either.
            const qsizetype cost = line.size() + kEntryBytes;
            if (m_incomingBytes + cost > Logger::queueBytes) {
                ++m_incomingDropped;
                return true;
            }
            m_incomingBytes += cost;
            wasEmpty = m_incoming.empty();
            m_incoming.push_back(std::move(line));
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
        auto nextRetry = Clock::now() + kRetryPeriod;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait_until(lock, nextRetry, [this] { return m_stopping || !m_incoming.empty(); });
            // Lines come one by one from many threads: gathering them a moment makes a chunk
            // of many cost the one print, open, lock and write that a single line costs.
            if (!m_incoming.empty())
                m_wake.wait_for(lock, kGatherTime, [this] { return m_stopping; });
            std::vector<QByteArray> batch;
            batch.swap(m_incoming);
            m_incomingBytes = 0;
            m_dropped += std::exchange(m_incomingDropped, 0);
            const bool stopping = m_stopping;
            lock.unlock();

            printToConsole(batch.data(), batch.size());
            append(batch);
            if (Clock::now() >= nextRetry) {
                retryPass();
                nextRetry = Clock::now() + kRetryPeriod;
            }
            // Lines still waiting for a retry when the program ends are not written.
            if (stopping)
                return;
            lock.lock();
        }
    }

    // Lines that fail wait for the next retry pass, within the buffer's bound.
    void append(std::vector<QByteArray> &lines)
    {
        const qsizetype count = qsizetype(lines.size());
        qsizetype written = 0;
        while (written < count) {
            const qsizetype done = LogFileAppender::appendLines(kFileName, lines.data() + written, count - written);
            if (done == 0)
                break;
            written += done;
        }
        if (written > 0)
            reportDropped();
        for (qsizetype i = written; i < count; ++i)
            keep(std::move(lines[size_t(i)]));
    }

    void keep(QByteArray line)
    {
        if (m_retryBytes + line.size() > kRetryBufferBytes) {
            ++m_dropped;
            return;
        }
        m_retryBytes += line.size();
        m_retry.push_back(std::move(line));
    }

    void reportDropped()
    {
        if (m_dropped == 0)
            return;
        const QString message = QStringLiteral(u"app.log 无法写入期间丢弃了 %1 行日志").arg(m_dropped);
        if (LogFileAppender::appendLine(kFileName, Logger::formatLine(message, QDateTime::currentDateTime()).toUtf8()))
            m_dropped = 0;
    }

    void retryPass()
    {
        std::vector<QByteArray> waiting;
        waiting.swap(m_retry);
        m_retryBytes = 0;
        append(waiting);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<QByteArray> m_incoming;
    qsizetype m_incomingBytes = 0;
    qint64 m_incomingDropped = 0;
    bool m_stopping = false;
    // Owned by the writer thread alone.
    std::vector<QByteArray> m_retry;
    qsizetype m_retryBytes = 0;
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

QString lineOf(QStringView second, int msec, const QString &message)
{
    QString line;
    line.reserve(second.size() + message.size() + 12);
    line += QLatin1Char('[');
    line += second;
    line += QLatin1Char('.');
    line += QString::number(msec).rightJustified(3, QLatin1Char('0'));
    line += QLatin1String("] [i] ");
    line += message;
    return line;
}

// The local time of a line costs a look at the time-zone file each time; a thread's lines
// mostly fall within one second, so each thread keeps the text of its last second. Offsets
// from UTC change on whole seconds only, so the kept text is exact; a time zone the operator
// changes shows from the next second on. Plain characters, with nothing to destroy: a line
// may still be logged while the program's last objects go.
QString lineNow(const QString &message)
{
    constexpr qsizetype kSecondChars = 19; // "yyyy-MM-dd HH:mm:ss"
    thread_local qint64 keptSecond = std::numeric_limits<qint64>::min();
    thread_local char16_t keptText[kSecondChars];
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != keptSecond) {
        const QString text = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(kSecondFormat);
        // A year past 9999 has no room and is formatted each time.
        if (text.size() != kSecondChars)
            return lineOf(text, int(ms - second * 1000), message);
        std::copy_n(text.utf16(), kSecondChars, keptText);
        keptSecond = second;
    }
    return lineOf(QStringView(keptText, kSecondChars), int(ms - second * 1000), message);
}

} // namespace

QString Logger::formatLine(const QString &message, const QDateTime &time)
{
    return lineOf(time.toString(kSecondFormat), time.time().msec(), message);
}

void Logger::i(const QString &message)
{
    try {
        const QByteArray line = lineNow(message).toUtf8();
        LogWriter *w = writer();
        if (!w || !w->post(line))
            printToConsole(&line, 1);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "logger: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "logger: unknown failure\n");
    }
}
