#pragma once

#include "core/network/LinuxNetworkFiles.h"
#include "core/network/PcNetworkInfo.h"

// The computer's own network settings, read the platform's way: on Windows its adapters
// and the fixed PowerShell query, elsewhere the Linux files. File and adapter reads run on
// the thread pool, the query as a process of its own, so the caller never waits.
class SystemNetworkInfo : public PcNetworkInfo
{
public:
    explicit SystemNetworkInfo(LinuxNetworkFiles::Paths paths = {});

    void readInterface(QObject *context, std::function<void(const Interface &)> done) override;
    void readDnsServers(QObject *context, std::function<void(const Dns &)> done) override;

private:
    const LinuxNetworkFiles::Paths m_paths;
};
