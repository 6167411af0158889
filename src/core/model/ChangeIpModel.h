#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// One row of the change-IP sheet. toJson writes all seven members.
struct ChangeIpModel
{
    std::optional<QString> ip;
    std::optional<qint64> order; // position in which the LED was found lit; absent until then
    std::optional<QString> led; // "off", then "on"
    std::optional<QString> targetIp; // absent until assigned
    std::optional<QString> cpuType;
    std::optional<QString> mask;
    std::optional<QString> gateway;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<ChangeIpModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<ChangeIpModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const ChangeIpModel &other) const = default;
};
