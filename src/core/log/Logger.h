#pragma once

#include <QString>

// The program-wide log. `logger.i(message)` formats one line, prints it to the console and
// hands it to the background writer; it never waits for the file and never throws.
class Logger
{
public:
    void i(const QString &message);

    // The bytes of lines (with their bookkeeping) that may wait for the writer; a line
    // beyond them is dropped, and the number dropped is logged once the writer catches up.
    static constexpr qsizetype queueBytes = 8 * 1024 * 1024;

    // The line as it appears in the log, for the given local time.
    static QString formatLine(const QString &message, const class QDateTime &time);
};

inline Logger logger;
