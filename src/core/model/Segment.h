#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// One IP segment of a farm. toJson always writes "enable", "segment", "desc".
struct Segment
{
    std::optional<bool> enable; // takes part in scans only when true
    std::optional<QString> segment; // the IP-range expression
    std::optional<QString> desc;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<Segment> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<Segment> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const Segment &other) const = default;
};
