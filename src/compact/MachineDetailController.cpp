/*
 * Turns a machine record into display rows and refreshes it from the miner. refreshMachineLog()
 * blocks further refreshes, starts the request and returns; the answer comes later to onReply(),
 * which allows refreshing again, merges the fresh fields into the opened record, rebuilds the rows
 * and saves the result. The changed() signal tells the page when to read the state again.
 */
#include "MachineDetailController.h"

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/helpers/HiUtils.h"
#include "miner/detail/MachineDetailRefresh.h"

namespace {

QString jsonText(const nlohmann::ordered_json &value)
{
    // A string is taken as it is, because dump() would put it in quotes.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString::fromStdString(value.dump());
}

} // namespace

// The member order matters: m_machineLog is declared before m_rows, so rowsOf() reads the record
// after it was moved in.
MachineDetailController::MachineDetailController(MachineLogModel machineLog, QObject *parent)
    : QObject(parent)
    , m_machineLog(std::move(machineLog))
    , m_rows(rowsOf(m_machineLog))
{
}

QList<MachineDetailController::Row> MachineDetailController::rowsOf(const MachineLogModel &record)
{
    QList<Row> rows;
    const nlohmann::ordered_json json = record.toJson();
    for (const auto &[key, value] : json.items()) {
        Row row{QString::fromStdString(key), {}, {}};
        if (value.is_null()) {
            row.display = QStringLiteral("null");
            row.value = QStringLiteral("null");
        } else {
            row.value = jsonText(value);
            // Only an integer updateAt is formatted as a time; row.value keeps the raw number.
            row.display = row.key == QLatin1String("updateAt") && value.is_number_integer()
                              ? HiUtils::formatTimestamp(value.get<qint64>())
                              : row.value;
        }
        rows.append(row);
    }
    return rows;
}

MachineLogModel MachineDetailController::merged(const MachineLogModel &stored, const MachineLogModel &fresh)
{
    MachineLogModel record = stored;
    for (const MachineLogModel::Field &field : MachineLogModel::fields()) {
        const QVariant value = fresh.value(field);
        // A null field means the fresh record does not hold it, so the stored value survives.
        if (!value.isNull())
            record.setValue(field, value);
    }
    record.id = stored.id;
    record.ip = stored.ip;
    record.placeId = stored.placeId;
    record.machineType = stored.machineType;
    return record;
}

void MachineDetailController::refreshMachineLog()
{
    if (!m_canRefresh)
        return;
    m_canRefresh = false;
    emit changed();
    // The statistics alone, asked on a worker of its own; the reply is dropped when this
    // controller (and its page) goes first.
    MachineDetailRequest request;
    request.row = m_machineLog;
    request.road = MachineDetailRoad::Statistics;
    MachineDetailRefresh::start(this, request, [this](const MachineDetailReply &reply) { onReply(reply); });
}

void MachineDetailController::onReply(const MachineDetailReply &reply)
{
    // Set before any early return, so no outcome of a reply leaves refreshing blocked.
    m_canRefresh = true;
    emit changed();
    logger.i(QStringLiteral(u"获得的新数据: ") + LogText::outside(reply.statistics));
    if (reply.statistics.isEmpty()) {
        emit notConnected();
        return;
    }
    // A reply the parser cannot read ends the refresh without a message (the worker has
    // logged why).
    if (!reply.record)
        return;
    const MachineLogModel record = merged(m_machineLog, reply.record.value());
    m_rows = rowsOf(record);
    m_originLog = reply.statistics;
    emit changed();
    // Saving comes after the rows are shown, so a failed save is only logged and the fresh values
    // stay on the page.
    if (DbService *db = DbService::to()) {
        if (const Result<qint64> saved = db->machineDao().saveMachineLog(record); !saved)
            logger.i(QStringLiteral(u"MachineDetailPage 保存新数据出现异常 - ") + saved.error());
    }
}
