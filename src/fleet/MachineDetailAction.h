#pragma once

#include "core/model/MachineLogModel.h"
#include "core/util/Result.h"
#include "miner/detail/MachineDetailReply.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class PcHomeController;

// The single-machine refresh of the fleet page: one miner is asked afresh by its family's
// road on a background worker; back on the UI thread the fresh record replaces the stored
// one, the table's page is reloaded and the detail sheet, the table and the pager rebuild.
// The detail sheet's RAW button and the log export run it.
//
// Owned by its fleet controller; announces through `updated`.
class MachineDetailAction : public QObject
{
    Q_OBJECT

public:
    static const QString detailUpdateId;         // "machine_detail_sheet_page"
    static const QString detailButtonsUpdateId;  // "machine_detail_request_button"

    // The raw statistics reply of a refresh; empty when it failed.
    using Done = std::function<void(const QString &statistics)>;

    explicit MachineDetailAction(PcHomeController &controller);

    // The maker's road; a row whose machine type contains "蚂蚁矿机" takes the Antminer road.
    void getNewMachineDetail(const MachineLogModel &row, Done done);
    void getNewMachineDetailAntminer(const MachineLogModel &row, Done done);

    // The stored record with that id; fails when there is none.
    static Result<MachineLogModel> selectById(qint64 id);

signals:
    void updated(const QStringList &ids);

private:
    void refresh(const MachineLogModel &row, MachineDetailRoad road, Done done);
    QString _store(const Result<MachineLogModel> &record, const QString &statistics);

    PcHomeController &m_controller;
};
