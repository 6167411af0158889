#include "LogFileAppender.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

QByteArray LogFileAppender::chunkOf(const QByteArray *lines, qsizetype count, qsizetype &taken)
{
    QByteArray chunk;
    taken = 0;
    while (taken < count && (taken == 0 || chunk.size() + lines[taken].size() + 1 <= chunkBytes)) {
        chunk += lines[taken];
        chunk += '\n';
        ++taken;
    }
    return chunk;
}

qsizetype LogFileAppender::wholeLines(const QByteArray *lines, qsizetype taken, qsizetype written)
{
    qsizetype whole = 0;
    qsizetype end = 0;
    while (whole < taken && (end += lines[whole].size() + 1) <= written)
        ++whole;
    return whole;
}

#ifdef Q_OS_WIN

qsizetype LogFileAppender::appendLines(const QString &fileName, const QByteArray *lines, qsizetype count)
{
    if (count <= 0)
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
        qsizetype taken = 0;
        const QByteArray chunk = chunkOf(lines, count, taken);
        DWORD written = 0;
        WriteFile(file, chunk.constData(), DWORD(chunk.size()), &written, nullptr);
        whole = wholeLines(lines, taken, qsizetype(written));
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &region);
    }
    // A close that fails may have lost what was written: the lines are tried again.
    return CloseHandle(file) ? whole : 0;
}

#else

qsizetype LogFileAppender::appendLines(const QString &fileName, const QByteArray *lines, qsizetype count)
{
    if (count <= 0)
        return 0;
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    qsizetype whole = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        qsizetype taken = 0;
        const QByteArray chunk = chunkOf(lines, count, taken);
        qsizetype done = 0;
        while (done < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        whole = wholeLines(lines, taken, done);
        ::flock(fd, LOCK_UN);
    }
    // A close that fails may have lost what was written: the lines are tried again.
    return ::close(fd) == 0 ? whole : 0;
}

#endif
