#pragma once

#include <QByteArray>
#include <QString>

// Appends one line to a file under an exclusive whole-file lock taken without waiting.
// The file is opened and closed for every line so other writers, in this process or in
// another copy of the program, can take their turn between lines.
class LogFileAppender
{
public:
    // False when the file cannot be opened or written, or another writer holds the lock.
    static bool appendLine(const QString &fileName, const QByteArray &line);
};
