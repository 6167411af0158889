#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// A custom field of the settings document. toJson always writes "order", "fieldName".
struct CustomField
{
    std::optional<qint64> order;
    std::optional<QString> fieldName;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<CustomField> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<CustomField> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const CustomField &other) const = default;
};
