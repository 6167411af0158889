/*
 * Carries a probe record to and from JSON and into printed text, with the same three keys in each
 * direction. fromJson() is decode() with its outcome passed through the logging helper.
 */
#include "core/model/PingDataModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<PingDataModel> PingDataModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "PingDataModel.fromJson");
}

// The key names here must match those in toJson(); a key renamed on one side alone would read back
// as an absent field, not as a failure.
Result<PingDataModel> PingDataModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "PingDataModel");
    PingDataModel record;
    members.read("ip", record.ip);
    members.read("port", record.port);
    members.read("message", record.message);
    return members.result(std::move(record));
}

ordered_json PingDataModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["ip"] = JsonMembers::value(ip);
    json["port"] = JsonMembers::value(port);
    json["message"] = JsonMembers::value(message);
    return json;
}

QString PingDataModel::toString() const
{
    return RecordPrinter(QStringLiteral("PingDataModel"))
        .add("ip", ip)
        .add("port", port)
        .add("message", message)
        .text();
}
