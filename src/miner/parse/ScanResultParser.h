#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/model/MachineLogModel.h"
#include "core/model/PoolModel.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"

// The farm a scan's records belong to and its alarm inputs, taken when the scan starts: the
// farm's identifier (absent when no farm is current), its enabled triggers in stored order
// and every pool preset.
struct ScanParseContext
{
    std::optional<QString> placeId;
    QList<TriggerModel> enabledTriggers;
    QList<PoolModel> pools;
};

// The parse of one answered scan result, as the scan's saving step needs it.
class ScanResultParser
{
public:
    ScanResultParser() = delete;

    // `texts`: the five texts of a scan result (statistics, version, pools and network
    // replies, family tag; a missing tag counts as "unknown"). The tag "antminer" takes the
    // Antminer parser, any other tag the maker's. The record carries `ip`, the farm `placeId`
    // (absent when no farm is current) and the alarm string of `enabledTriggers` (the farm's
    // enabled triggers in stored order) against `pools`. A failure means the miner is dropped
    // from the scan; its text is for the caller's log line. Unanswered results ("未响应") are
    // the caller's to skip before parsing. Never throws.
    static Result<MachineLogModel> parse(const QStringList &texts, const QString &ip,
                                         const std::optional<QString> &placeId,
                                         const QList<TriggerModel> &enabledTriggers,
                                         const QList<PoolModel> &pools);

    // One address's scan result parsed as above, for the farm and alarm inputs of `context`;
    // nothing for an unanswered address ("未响应") or one that cannot be parsed (logged).
    static std::optional<MachineLogModel> parseResult(const QString &ip, const QStringList &texts,
                                                      const ScanParseContext &context);

    static QString familyTag(const QStringList &texts);
    // False for the result of an address where no miner answered ("未响应").
    static bool answered(const QStringList &texts);
};
