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
    // the console too), and the number dropped is logged in one line once the burst is over,
    // or when the program ends before that.
    static constexpr qsizetype queueBytes = 8 * 1024 * 1024;

    // How often lines that could not be appended are tried again, and how long the writer
    // must have had no lines before a burst counts as over; both in milliseconds. The
    // program's time-outs set them.
    static void setPeriods(int retryMs, int burstQuietMs);

    // The line as it appears in the log, for the given local time.
    static QString formatLine(const QString &message, const class QDateTime &time);

    // The message that counts the lines dropped, whether app.log could not be written or the
    // writer fell behind a burst: its words in the interface language, "@count" standing for
    // the number. The key is the Chinese text, used until the translations set the words
    // (they sit above the log and set them whenever the language changes).
    static constexpr const char16_t *droppedLinesKey = u"丢弃了 @count 行日志: app.log 无法写入或日志写入跟不上";
    static void setDroppedLinesWords(const QString &words);
    static QString droppedLinesMessage(qint64 count);
};

inline Logger logger;
