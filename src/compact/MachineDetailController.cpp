#include "MachineDetailController.h"

#include "core/log/Logger.h"
#include "core/service/DbService.h"
#include "core/helpers/HiUtils.h"
#include "core/util/Timeouts.h"
#include "miner/net/TcpUtils.h"
#include "miner/parse/ParseMachineLogUtils.h"

namespace {

constexpr int kPort = 4028;

QString jsonText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString::fromStdString(value.dump());
}

} // namespace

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
    const Timeouts &timeouts = Timeouts::current();
    TcpUtils::sendTcpRequestAsync(this, m_machineLog.ip.value_or(QString()), kPort, QStringLiteral("estats"),
                                  timeouts.tcpReplyMs, timeouts.tcpConnectMs,
                                  [this](const TcpUtils::Reply &reply) { onReply(reply); });
}

void MachineDetailController::onReply(const std::optional<QString> &reply)
{
    m_canRefresh = true;
    emit changed();
    logger.i(QStringLiteral(u"获得的新数据: ") + reply.value_or(QString()));
    if (!reply || reply->isEmpty()) {
        emit notConnected();
        return;
    }
    Result<MachineLogModel> parsed = ParseMachineLogUtils::parse(*reply);
    if (!parsed) {
        logger.i(QStringLiteral(u"MachineDetailPage 解析新数据出现异常 - ") + parsed.error());
        return;
    }
    const MachineLogModel record = merged(m_machineLog, parsed.value());
    m_rows = rowsOf(record);
    m_originLog = *reply;
    emit changed();
    if (DbService *db = DbService::to()) {
        if (const Result<qint64> saved = db->machineDao().saveMachineLog(record); !saved)
            logger.i(QStringLiteral(u"MachineDetailPage 保存新数据出现异常 - ") + saved.error());
    }
}
