#include "miner/parse/ScanResultParser.h"

#include <exception>

#include "core/log/Logger.h"
#include "core/model/KeyValueModel.h"
#include "miner/parse/AntminerReplyParser.h"
#include "miner/parse/TarsioReplyParser.h"

#include <nlohmann/json.hpp>

Result<MachineLogModel> ScanResultParser::parse(const QStringList &texts, const QString &ip, const std::optional<QString> &placeId,
                                                const QList<TriggerModel> &enabledTriggers,
                                                const QList<PoolModel> &pools)
{
    // The parsers report failures as values; this only keeps an unforeseen library
    // exception (an allocation failure) from leaving the scan's saving step.
    try {
        if (familyTag(texts) == QLatin1String("antminer"))
            return AntminerReplyParser::parseAntminerData(texts, ip, placeId, enabledTriggers, pools);
        return TarsioReplyParser::parseTarsioData(texts, ip, placeId, enabledTriggers, pools);
    } catch (const std::exception &error) {
        return Result<MachineLogModel>::fail(QString::fromLocal8Bit(error.what()));
    }
}

QString ScanResultParser::familyTag(const QStringList &texts)
{
    return texts.size() < 5 ? QStringLiteral("unknown") : texts[4];
}

std::optional<MachineLogModel> ScanResultParser::parseResultText(const QString &text, const std::optional<QString> &placeId,
                                                                 const QList<TriggerModel> &enabledTriggers,
                                                                 const QList<PoolModel> &pools)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    const Result<KeyValueModel<nlohmann::ordered_json>> entry = KeyValueModel<nlohmann::ordered_json>::decode(json);
    if (!entry) {
        logger.i(QStringLiteral(u"ip:, 解析单条日志失败: ") + entry.error());
        return std::nullopt;
    }
    const QString &address = entry.value().key;
    QStringList texts;
    const nlohmann::ordered_json &value = entry.value().value;
    if (value.is_array()) {
        for (const nlohmann::ordered_json &item : value)
            texts.append(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString());
    }
    if (!texts.isEmpty() && texts.first() == QStringLiteral(u"未响应"))
        return std::nullopt;
    const Result<MachineLogModel> record = parse(texts, address, placeId, enabledTriggers, pools);
    if (!record) {
        logger.i(QStringLiteral(u"ip:") + address + QStringLiteral(u", 解析单条日志失败: ") + record.error());
        return std::nullopt;
    }
    return record.value();
}
