#pragma once

#include <QString>

// The program-wide log. `logger.i(message)` formats one line and hands it to the background
// writer, which prints it to the console and appends it to the file; it never waits for
// either and never throws.
class Logger
{
public:
    void i(const QString &message);

    // The bytes of lines that may wait for the writer; a line beyond them is dropped (from
    // the console too), and the number dropped is logged once the writer catches up.
    static constexpr qsizetype queueBytes = 8 * 1024 * 1024;

    // The line as it appears in the log, for the given local time.
    static QString formatLine(const QString &message, const class QDateTime &time);
};

inline Logger logger;
