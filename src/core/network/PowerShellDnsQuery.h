#pragma once

#include "core/network/PcNetworkInfo.h"

#include <QString>

#include <functional>

class QObject;

// The IPv4 DNS servers as Windows lists them: one run of the program "powershell" with the
// fixed query, without waiting for it. Exit code 0: the output's trimmed, non-empty lines;
// any other end is an error.
class PowerShellDnsQuery
{
public:
    PowerShellDnsQuery() = delete;

    static const QString program; // "powershell"
    static const QStringList arguments;

    // `done` runs on the caller's thread when the program has ended, unless `context` went
    // first. `executable` stands in for the program (tests).
    static void run(QObject *context, std::function<void(const PcNetworkInfo::Dns &)> done,
                    const QString &executable = program);
};
