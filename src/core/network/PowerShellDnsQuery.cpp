/*
 * Asks PowerShell for the DNS servers in a child process and reports through a callback. Two
 * signals can end a run, finished and errorOccurred, and both go through one answer function that
 * lets the first through and schedules the process for deletion.
 */
#include "PowerShellDnsQuery.h"

#include "core/network/PcNetworkText.h"

#include <QProcess>

#include <memory>

const QString PowerShellDnsQuery::program = QStringLiteral("powershell");
const QStringList PowerShellDnsQuery::arguments{
    QStringLiteral("-Command"),
    QStringLiteral("Get-DnsClientServerAddress | Where-Object AddressFamily -eq 2 | Select-Object -ExpandProperty ServerAddresses"),
};

void PowerShellDnsQuery::run(QObject *context, std::function<void(const PcNetworkInfo::Dns &)> done,
                             const QString &executable)
{
    // The process belongs to the context, so it ends with it and `done` never runs late.
    auto *process = new QProcess(context);
    // Each connection holds its own copy of answer, so the flag is shared between the copies.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [process, answered, done = std::move(done)](const PcNetworkInfo::Dns &dns) {
        if (*answered)
            return;
        *answered = true;
        // Deletion is deferred because this runs inside a signal of the process itself.
        process->deleteLater();
        done(dns);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int exitCode, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || exitCode != 0) {
            answer({{}, QStringLiteral("exit code %1").arg(exitCode)});
            return;
        }
        answer({PcNetworkText::outputLines(QString::fromLocal8Bit(process->readAllStandardOutput())), QString()});
    });
    // No finished() follows a failed start, so without this connection done would never be called.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A crash also ends with finished(); only a start that failed ends here.
        if (error == QProcess::FailedToStart)
            answer({{}, process->errorString()});
    });
    // Started last, so that an early failure finds both connections in place.
    process->start(executable, arguments);
}
