#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/model/Segment.h"
#include "core/util/Result.h"

// The IP segments of one farm. toJson always writes "placeId" and "placeName", and
// "segmentList" only when present.
struct NetworkSegment
{
    std::optional<QString> placeId;
    std::optional<QString> placeName; // the farm name when the group was made; never updated
    std::optional<QList<Segment>> segmentList;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<NetworkSegment> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<NetworkSegment> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const NetworkSegment &other) const = default;
};
