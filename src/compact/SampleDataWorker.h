#pragma once

#include "core/model/MachineLogModel.h"
#include "miner/worker/IsolateWorker.h"

#include <QList>

// The developer test page's save worker: makes the sample machine records and sends them,
// in batches of up to 100, as JSON texts of their records.
class SampleDataWorker : public IsolateWorker
{
    Q_OBJECT

public:
    static constexpr int recordCount = 30;
    static constexpr int batchSize = 100;

    explicit SampleDataWorker(QString name);

    // `count` records of the sample reply, each with an address of five decimal digits
    // (10000 and up) and a new random DNA; the batches in order.
    static QList<QList<MachineLogModel>> generateMachineLogData(int count = recordCount);

protected:
    void work() override;
};
