/*
 * Converts an alert trigger between JSON, the struct and log text. decode does the reading,
 * fromJson adds the logging, and toJson writes back the keys that decode reads.
 */
#include "core/model/TriggerModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<TriggerModel> TriggerModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "TriggerModel.fromJson");
}

// Members are only moved into fields here. Whether triggerValue suits the attribute, or
// triggerCondition is one of the listed codes, is not judged, so a decoded record may still hold a
// combination that makes no sense.
Result<TriggerModel> TriggerModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "TriggerModel");
    TriggerModel record;
    members.read("id", record.id);
    members.read("placeId", record.placeId);
    members.read("attribute", record.attribute);
    members.read("triggerValue", record.triggerValue);
    members.read("triggerCondition", record.triggerCondition);
    members.read("enable", record.enable);
    return members.result(std::move(record));
}

ordered_json TriggerModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["placeId"] = JsonMembers::value(placeId);
    json["attribute"] = JsonMembers::value(attribute);
    json["triggerValue"] = JsonMembers::value(triggerValue);
    json["triggerCondition"] = JsonMembers::value(triggerCondition);
    json["enable"] = JsonMembers::value(enable);
    return json;
}

// An absent enable prints as null, which keeps it apart from false.
QString TriggerModel::toString() const
{
    return RecordPrinter(QStringLiteral("TriggerModel"))
        .add("id", id)
        .add("placeId", placeId)
        .add("attribute", attribute)
        .add("triggerValue", triggerValue)
        .add("triggerCondition", triggerCondition)
        .add("enable", enable)
        .text();
}
