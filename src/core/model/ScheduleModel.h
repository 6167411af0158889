#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// A sleep or wake schedule of a farm. toJson always writes all eight members.
struct ScheduleModel
{
    std::optional<QString> id;
    std::optional<QString> placeId;
    std::optional<QString> action; // "1" sleep, "2" wake
    std::optional<QString> time; // "07:30"
    std::optional<QStringList> repeat; // week-day keys "1" (Monday) to "7" (Sunday)
    std::optional<qint64> count; // the most miners one run acts on
    std::optional<bool> enable;
    std::optional<QString> scheduleCode; // the cron text

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<ScheduleModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<ScheduleModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const ScheduleModel &other) const = default;
};
