#include "LogFileAppender.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

qsizetype LogFileAppender::wholeLines(QByteArrayView lines, qsizetype bytes)
{
    if (bytes <= 0)
        return 0;
    return lines.first(std::min(bytes, lines.size())).lastIndexOf('\n') + 1;
}

bool LogFileAppender::appendLine(const QString &fileName, const QByteArray &line)
{
    const QByteArray text = line + '\n';
    return appendLines(fileName, text) == text.size();
}

namespace {

// The whole lines of one chunk from the start; one line at least, however long.
QByteArrayView chunkOf(QByteArrayView lines)
{
    if (lines.size() <= LogFileAppender::chunkBytes)
        return lines;
    const qsizetype whole = LogFileAppender::wholeLines(lines, LogFileAppender::chunkBytes);
    return lines.first(whole > 0 ? whole : lines.indexOf('\n') + 1);
}

} // namespace

#ifdef Q_OS_WIN

qsizetype LogFileAppender::appendLines(const QString &fileName, QByteArrayView lines)
{
    if (lines.isEmpty())
        return 0;
    // LockFileEx refuses a handle without read or write-data access; read access keeps the
    // handle append-only, so every write still lands at the end of the file.
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ | FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    qsizetype whole = 0;
    OVERLAPPED region = {};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &region)) {
        const QByteArrayView chunk = chunkOf(lines);
        DWORD written = 0;
        WriteFile(file, chunk.data(), DWORD(chunk.size()), &written, nullptr);
        whole = wholeLines(chunk, qsizetype(written));
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &region);
    }
    // A close that fails may have lost what was written: the lines are tried again.
    return CloseHandle(file) ? whole : 0;
}

#else

qsizetype LogFileAppender::appendLines(const QString &fileName, QByteArrayView lines)
{
    if (lines.isEmpty())
        return 0;
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    qsizetype whole = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const QByteArrayView chunk = chunkOf(lines);
        qsizetype done = 0;
        while (done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        whole = wholeLines(chunk, done);
        ::flock(fd, LOCK_UN);
    }
    // A close that fails may have lost what was written: the lines are tried again.
    return ::close(fd) == 0 ? whole : 0;
}

#endif
