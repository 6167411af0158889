#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/model/MachineLogModel.h"
#include "core/model/PoolModel.h"
#include "core/model/TriggerModel.h"
#include "core/util/Result.h"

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

    // One result text of the scan worker ({"key":address,"value":[five texts]}) parsed as
    // above; nothing for an unanswered address or a text that cannot be read (logged).
    static std::optional<MachineLogModel> parseResultText(const QString &text, const std::optional<QString> &placeId,
                                                          const QList<TriggerModel> &enabledTriggers,
                                                          const QList<PoolModel> &pools);

    static QString familyTag(const QStringList &texts);
};
