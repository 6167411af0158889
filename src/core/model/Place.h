#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// One farm. toJson always writes "id", "placeName", "placeDesc".
struct Place
{
    std::optional<QString> id;
    std::optional<QString> placeName;
    std::optional<QString> placeDesc;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<Place> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<Place> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const Place &other) const = default;
};
