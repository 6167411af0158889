#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// An entry of the settings console category menu.
struct PcSettingCategoryModel
{
    std::optional<qint64> id; // position from 0
    std::optional<QString> name; // translation key

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<PcSettingCategoryModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<PcSettingCategoryModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const PcSettingCategoryModel &other) const = default;
};
