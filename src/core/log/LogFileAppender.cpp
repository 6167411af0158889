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

#ifdef Q_OS_WIN

bool LogFileAppender::appendLine(const QString &fileName, const QByteArray &line)
{
    // LockFileEx refuses a handle without read or write-data access; read access keeps the
    // handle append-only, so every write still lands at the end of the file.
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ | FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED whole = {};
    bool ok = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole);
    if (ok) {
        const QByteArray data = line + '\n';
        DWORD written = 0;
        ok = WriteFile(file, data.constData(), DWORD(data.size()), &written, nullptr)
            && written == DWORD(data.size());
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    return CloseHandle(file) && ok;
}

#else

bool LogFileAppender::appendLine(const QString &fileName, const QByteArray &line)
{
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok) {
        const QByteArray data = line + '\n';
        qsizetype done = 0;
        while (ok && done < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += n;
        }
        ::flock(fd, LOCK_UN);
    }
    return ::close(fd) == 0 && ok;
}

#endif
