/*
 * Converts a sleep or wake schedule between JSON, the struct and log text. fromJson is decode plus
 * logging, and both fill a fresh record, so no field keeps a value from an earlier one. The key
 * names are spelled out in decode and again in toJson, and must match for a record to survive a
 * round trip.
 */
#include "core/model/ScheduleModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<ScheduleModel> ScheduleModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "ScheduleModel.fromJson");
}

Result<ScheduleModel> ScheduleModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "ScheduleModel");
    ScheduleModel record;
    members.read("id", record.id);
    members.read("placeId", record.placeId);
    members.read("action", record.action);
    members.read("time", record.time);
    members.read("repeat", record.repeat);
    members.read("count", record.count);
    members.read("enable", record.enable);
    members.read("scheduleCode", record.scheduleCode);
    return members.result(std::move(record));
}

ordered_json ScheduleModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["placeId"] = JsonMembers::value(placeId);
    json["action"] = JsonMembers::value(action);
    json["time"] = JsonMembers::value(time);
    json["repeat"] = JsonMembers::value(repeat);
    json["count"] = JsonMembers::value(count);
    json["enable"] = JsonMembers::value(enable);
    json["scheduleCode"] = JsonMembers::value(scheduleCode);
    return json;
}

// An absent field stays distinct from an empty or false one: repeat prints as null when absent, []
// when empty and [1, 7] for Monday and Sunday.
QString ScheduleModel::toString() const
{
    return RecordPrinter(QStringLiteral("ScheduleModel"))
        .add("id", id)
        .add("placeId", placeId)
        .add("action", action)
        .add("time", time)
        .add("repeat", repeat)
        .add("count", count)
        .add("enable", enable)
        .add("scheduleCode", scheduleCode)
        .text();
}
