#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// The probe record of the developer test page.
struct PingDataModel
{
    std::optional<QString> ip;
    std::optional<qint64> port;
    std::optional<QString> message;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<PingDataModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<PingDataModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const PingDataModel &other) const = default;
};
