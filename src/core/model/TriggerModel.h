#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// An alert trigger of a farm. toJson always writes all six members.
struct TriggerModel
{
    std::optional<QString> id;
    std::optional<QString> placeId;
    std::optional<QString> attribute; // "1" pool check, "2" ambient temperature
    std::optional<QString> triggerValue; // a pool preset name, or a limit in °C
    std::optional<QString> triggerCondition; // "1" greater, "2" less, "3" equal, "4" not equal
    std::optional<bool> enable;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<TriggerModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<TriggerModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const TriggerModel &other) const = default;
};
