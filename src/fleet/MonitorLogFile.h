#pragma once

#include "core/util/Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The monitor-log files: one text file per miner and day, under
// "<working folder>/Documents/machine_logs/<yyyy-MM-dd>", each capture one block.
class MonitorLogFile
{
public:
    MonitorLogFile() = delete;

    // What one append did.
    struct Written
    {
        QString path;
        bool folderCreated = false; // the day's folder was missing and has been made
    };

    static QString folder(const QString &workingFolder, const QDate &day);
    // "<prefix>_<ip>_<dna>_<type>.txt", each part reduced to safe characters and bounded
    // in length: the address, DNA and model come from the miners, and the file must stay
    // inside its folder.
    static QString fileName(const QString &prefix, const QString &ip, const QString &dna, const QString &type);
    // 59 "=", the local time, 59 "=", a blank line, then the reply as received ("null" for
    // none); no line break after the reply.
    static QString block(const QDateTime &time, const QString &reply);
    // Makes the folder when missing, then creates the file with the block or appends a blank
    // line and the block to it, as UTF-8, and flushes. Blocking: for a writer thread.
    static Result<Written> append(const QString &folder, const QString &fileName, const QString &block);
};
