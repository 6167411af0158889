#pragma once

#include "fleet/FleetTestServices.h"
#include "core/model/MachineLogModel.h"
#include "core/service/DbService.h"

#include <QList>
#include <QString>
#include <QTest>

// Stored machines for the compact pages' tests. Their addresses are text only: no test
// listens in their block, so a page that asks them (a detail refresh) finds no miner there
// even while other tests run beside it.
namespace CompactTestData {

// `count` machines of the farm at 127.137.<i/200>.<i%200+1>, each with a hash rate in TH/s
// written with two decimals, as the parsers store it (100.00, 100.01, ...).
inline QList<MachineLogModel> store(const QString &placeId, int count, int firstDna = 0)
{
    QList<MachineLogModel> records;
    for (int i = 0; i < count; ++i) {
        MachineLogModel record = FleetTestServices::machine(
            placeId, QStringLiteral("127.137.%1.%2").arg(i / 200).arg(i % 200 + 1),
            QStringLiteral("dna%1").arg(firstDna + i));
        record.ghsspd = QString::number(100 + i / 100.0, 'f', 2);
        records.append(record);
    }
    if (const Result<void> saved = FleetTestServices::db().machineDao().saveBatchMachineLog(records); !saved)
        QTest::qFail(qPrintable(saved.error()), __FILE__, __LINE__);
    return records;
}

inline MachineLogModel storeOne(const QString &placeId, const QString &ip, const QString &dna)
{
    MachineLogModel record = FleetTestServices::machine(placeId, ip, dna);
    const Result<qint64> id = FleetTestServices::db().machineDao().saveMachineLog(record);
    if (id)
        record.id = id.value();
    return record;
}

} // namespace CompactTestData
