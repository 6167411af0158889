#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// A pool preset, shared by all farms. toJson always writes all seven members, the
// password included (the stored document protects it); toString leaves the password out.
struct PoolModel
{
    std::optional<QString> id;
    std::optional<QString> name; // pool triggers refer to the preset by it
    std::optional<QString> worker;
    std::optional<QString> pool1;
    std::optional<QString> pool2;
    std::optional<QString> pool3;
    std::optional<QString> password; // as typed; never printed

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<PoolModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<PoolModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const PoolModel &other) const = default;
};
