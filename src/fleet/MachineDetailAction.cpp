/*
 * Refreshes one machine's record: the request goes out with a road, and the reply is saved, shown
 * and reported. Both public refresh calls meet in refresh, whose callback hands the reply to
 * _store. There the record is saved before the page is reloaded, and the reload comes before the
 * announcement, so listeners rebuild from fresh data.
 */
#include "MachineDetailAction.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/service/PlaceService.h"
#include "fleet/FleetUpdateIds.h"
#include "fleet/PcHomeController.h"
#include "miner/detail/MachineDetailRefresh.h"

const QString MachineDetailAction::detailUpdateId = QStringLiteral("machine_detail_sheet_page");
const QString MachineDetailAction::detailButtonsUpdateId = QStringLiteral("machine_detail_request_button");

MachineDetailAction::MachineDetailAction(PcHomeController &controller)
    : QObject(&controller)
    , m_controller(controller)
{
}

Result<MachineLogModel> MachineDetailAction::selectById(qint64 id)
{
    DbService *db = DbService::to();
    if (!db)
        return Result<MachineLogModel>::fail(QStringLiteral("no database"));
    return db->machineDao().selectById(id);
}

void MachineDetailAction::getNewMachineDetail(const MachineLogModel &row, Done done)
{
    refresh(row, MachineDetailRefresh::roadOf(row), std::move(done));
}

void MachineDetailAction::getNewMachineDetailAntminer(const MachineLogModel &row, Done done)
{
    refresh(row, MachineDetailRoad::Antminer, std::move(done));
}

void MachineDetailAction::refresh(const MachineLogModel &row, MachineDetailRoad road, Done done)
{
    MachineDetailRequest request;
    request.row = row;
    request.road = road;
    // Without a place service the request goes out with its default triggers and pools.
    if (const PlaceService *places = PlaceService::to()) {
        request.triggers = places->currPlaceEnableTriggerList();
        request.pools = places->poolList();
    }
    // done moves into the callback because the reply may come after this call has returned. The
    // record is stored even when done is empty.
    MachineDetailRefresh::start(this, request, [this, done = std::move(done)](const MachineDetailReply &reply) {
        const QString statistics = _store(reply.record, reply.statistics);
        if (done)
            done(statistics);
    });
}

// Saves the fresh record, reloads the page and announces; the statistics text, or the empty
// text when any of it failed.
QString MachineDetailAction::_store(const Result<MachineLogModel> &record, const QString &statistics)
{
    // A failed reply stops before the database, so the stored record stays as it was.
    if (!record)
        return QString();
    DbService *db = DbService::to();
    if (!db) {
        logger.i(QStringLiteral("no database"));
        return QString();
    }
    const Result<qint64> saved = db->machineDao().saveMachineLog(record.value());
    if (!saved) {
        logger.i(saved.error());
        return QString();
    }
    logger.i(QStringLiteral(u"新数据解析完毕 : ") + LogText::outside(record.value().toString()));
    // The operator looked at one machine: the table stays as filtered as it was.
    if (!m_controller.reloadPage(m_controller.pageIndex(), m_controller.shownSearch()))
        return QString();
    // Sent before refresh calls done. If the reload fails, nothing is announced and done gets an
    // empty text, though the record is already saved.
    emit updated({detailUpdateId, FleetUpdateIds::dataTable, FleetUpdateIds::dataPager});
    return statistics;
}
