/*
 * Picks the reply parser for a scan result by its family tag and returns a finished record or the
 * reason there is none. parseResult handles one address: it filters out unanswered results, hands
 * the rest to parse, and turns a failure into a log line and an empty optional.
 */
#include "miner/parse/ScanResultParser.h"

#include <exception>

#include "core/log/LogText.h"
#include "core/log/Logger.h"
#include "miner/parse/AntminerReplyParser.h"
#include "miner/parse/TarsioReplyParser.h"

Result<MachineLogModel> ScanResultParser::parse(const QStringList &texts, const QString &ip, const std::optional<QString> &placeId,
                                                const QList<TriggerModel> &enabledTriggers,
                                                const QList<PoolModel> &pools)
{
    // The parsers report failures as values; this only keeps an unforeseen library
    // exception (an allocation failure) from leaving the scan's saving step.
    try {
        Result<MachineLogModel> record = familyTag(texts) == QLatin1String("antminer")
            ? AntminerReplyParser::parseAntminerData(texts, ip, placeId, enabledTriggers, pools)
            : TarsioReplyParser::parseTarsioData(texts, ip, placeId, enabledTriggers, pools);
        if (!record)
            return record;
        MachineLogModel parsed = std::move(record).value();
        // Records of both parsers pass through this one call, so a further family added to the
        // choice above is covered too.
        parsed.cutLongTexts();
        return Result<MachineLogModel>::ok(std::move(parsed));
    } catch (const std::exception &error) {
        return Result<MachineLogModel>::fail(QString::fromLocal8Bit(error.what()));
    }
}

QString ScanResultParser::familyTag(const QStringList &texts)
{
    // The tag is the fifth text, so a list of four or fewer has none, and "unknown" leads parse to
    // TarsioReplyParser.
    return texts.size() < 5 ? QStringLiteral("unknown") : texts[4];
}

bool ScanResultParser::answered(const QStringList &texts)
{
    // An empty list counts as answered and goes on to parse. Testing it first also keeps first()
    // from being called on an empty list.
    return texts.isEmpty() || texts.first() != QStringLiteral(u"未响应");
}

std::optional<MachineLogModel> ScanResultParser::parseResult(const QString &ip, const QStringList &texts,
                                                             const ScanParseContext &context)
{
    if (!answered(texts))
        return std::nullopt;
    Result<MachineLogModel> record = parse(texts, ip, context.placeId, context.enabledTriggers, context.pools);
    if (!record) {
        logger.i(QStringLiteral(u"ip:") + ip + QStringLiteral(u", 解析单条日志失败: ") + LogText::outside(record.error()));
        return std::nullopt;
    }
    return std::move(record).value();
}
