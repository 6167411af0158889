/*
 * Converts an IP segment between JSON, the struct and log text, with the same three keys in each
 * direction.
 */
#include "core/model/Segment.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<Segment> Segment::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "Segment.fromJson");
}

// The reads are not checked one by one; a member of the wrong kind shows up in the Result that
// members.result builds at the end.
Result<Segment> Segment::decode(const ordered_json &json)
{
    JsonMembers members(json, "Segment");
    Segment record;
    members.read("enable", record.enable);
    members.read("segment", record.segment);
    members.read("desc", record.desc);
    return members.result(std::move(record));
}

ordered_json Segment::toJson() const
{
    ordered_json json = ordered_json::object();
    json["enable"] = JsonMembers::value(enable);
    json["segment"] = JsonMembers::value(segment);
    json["desc"] = JsonMembers::value(desc);
    return json;
}

QString Segment::toString() const
{
    return RecordPrinter(QStringLiteral("Segment"))
        .add("enable", enable)
        .add("segment", segment)
        .add("desc", desc)
        .text();
}
