#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/model/CustomField.h"
#include "core/model/NetworkSegmentMap.h"
#include "core/model/Place.h"
#include "core/util/Result.h"

// The farm settings document (stored under "setting_key_"). toJson writes "usageModel"
// always, then "fieldList", "placeList", "currentPlace" and "networkSegment" each only when
// present.
struct AppSettingModel
{
    std::optional<qint64> usageModel; // 0 offline, 1 online
    std::optional<QList<Place>> placeList;
    std::optional<Place> currentPlace; // a copy of the current farm
    std::optional<NetworkSegmentMap> networkSegmentMap; // JSON key "networkSegment"
    std::optional<QList<CustomField>> fieldList;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the document (the failure is logged).
    static Result<AppSettingModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line.
    static Result<AppSettingModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // Prints the map as networkSegmentMap.
    QString toString() const;

    bool operator==(const AppSettingModel &other) const = default;
};
