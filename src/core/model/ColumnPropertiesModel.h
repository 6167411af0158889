#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// The fixed properties of one fleet-table column.
struct ColumnPropertiesModel
{
    std::optional<bool> allowSorting;
    std::optional<double> minWidth; // logical pixels

    static Result<ColumnPropertiesModel> fromJson(const nlohmann::ordered_json &json);
    static Result<ColumnPropertiesModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // "ColumnPropertiesModel{allowSorting: true, minWidth: 50.0}"
    QString toString() const;

    bool operator==(const ColumnPropertiesModel &other) const = default;
};
