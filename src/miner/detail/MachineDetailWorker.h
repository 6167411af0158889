#pragma once

#include "miner/detail/MachineDetailReply.h"
#include "miner/worker/IsolateWorker.h"

#include <QString>

#include <optional>

// The background worker of one detail refresh: asks the request's miner on port 4028, one
// request after another, and sends [0, MachineDetailReply] before its finished message.
class MachineDetailWorker : public IsolateWorker
{
    Q_OBJECT

public:
    MachineDetailWorker(MachineDetailRequest request, QString name);

    // The whole refresh of one road, blocking; for worker threads only.
    static MachineDetailReply refresh(const MachineDetailRequest &request);

    // The Antminer statistics fields of a detail refresh: those of a scan, except that the DNA
    // is the first chain's "sn" as a text and mtmax the maximum of each chain in chain order.
    static std::optional<QString> fillAntminerStatistics(MachineLogModel &record, const QString &reply);

protected:
    void work() override;

private:
    const MachineDetailRequest m_request;
};
