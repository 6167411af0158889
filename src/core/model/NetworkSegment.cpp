/*
 * Converts one farm's segment group between the record, its JSON object and its printed form.
 * Reading passes through decode(), with fromJson() adding the logging around it, and writing hands
 * each nested segment to its own toJson().
 */
#include "core/model/NetworkSegment.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<NetworkSegment> NetworkSegment::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "NetworkSegment.fromJson");
}

Result<NetworkSegment> NetworkSegment::decode(const ordered_json &json)
{
    JsonMembers members(json, "NetworkSegment");
    NetworkSegment record;
    members.read("placeId", record.placeId);
    members.read("placeName", record.placeName);
    members.readList("segmentList", record.segmentList);
    // The reads above are not checked one by one; whether the record or a failure comes back is
    // settled here.
    return members.result(std::move(record));
}

ordered_json NetworkSegment::toJson() const
{
    ordered_json json = ordered_json::object();
    json["placeId"] = JsonMembers::value(placeId);
    json["placeName"] = JsonMembers::value(placeName);
    // Absent and empty stay distinct: an absent list leaves the key out, while a present list with
    // no segments writes [].
    if (segmentList) {
        ordered_json segments = ordered_json::array();
        for (const Segment &segment : *segmentList)
            segments.push_back(segment.toJson());
        json["segmentList"] = std::move(segments);
    }
    return json;
}

QString NetworkSegment::toString() const
{
    return RecordPrinter(QStringLiteral("NetworkSegment"))
        .add("placeId", placeId)
        .add("placeName", placeName)
        .add("segmentList", segmentList)
        .text();
}
