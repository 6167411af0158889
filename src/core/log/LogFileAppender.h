#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Appends lines to a file under an exclusive whole-file lock taken without waiting. The file
// is opened and closed for every call, and a call writes at most `chunkBytes` (one line at
// least), so other writers, in this process or in another copy of the program, can take
// their turn between calls; lines logged together cost one open, lock and write.
class LogFileAppender
{
public:
    static constexpr qsizetype chunkBytes = 256 * 1024;

    // Appends whole lines from the start of `lines` (each ends with "\n"), as many as fit in
    // one chunk and one at least. The bytes of the lines that reached the file whole: 0 when
    // the file cannot be opened or written, or another writer holds the lock.
    static qsizetype appendLines(const QString &fileName, QByteArrayView lines);
    // One line, without its "\n".
    static bool appendLine(const QString &fileName, const QByteArray &line);

    // The bytes of the whole lines of `lines` (each ending with "\n") within its first `bytes`.
    static qsizetype wholeLines(QByteArrayView lines, qsizetype bytes);
};
