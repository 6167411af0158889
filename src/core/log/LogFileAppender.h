#pragma once

#include <QByteArray>
#include <QString>

// Appends lines to a file under an exclusive whole-file lock taken without waiting. The file
// is opened and closed for every call, and a call writes at most `chunkBytes` (one line at
// least), so other writers, in this process or in another copy of the program, can take
// their turn between calls; lines logged together cost one open, lock and write.
class LogFileAppender
{
public:
    static constexpr qsizetype chunkBytes = 256 * 1024;

    // Appends lines from the first on, each followed by "\n", as many as fit in one chunk.
    // The number of lines that reached the file whole: 0 when the file cannot be opened or
    // written, or another writer holds the lock.
    static qsizetype appendLines(const QString &fileName, const QByteArray *lines, qsizetype count);
    static bool appendLine(const QString &fileName, const QByteArray &line)
    {
        return appendLines(fileName, &line, 1) == 1;
    }

private:
    // The chunk of lines from the first: its bytes, and how many lines it holds.
    static QByteArray chunkOf(const QByteArray *lines, qsizetype count, qsizetype &taken);
    // How many of the chunk's lines end within its first `written` bytes.
    static qsizetype wholeLines(const QByteArray *lines, qsizetype taken, qsizetype written);
};
