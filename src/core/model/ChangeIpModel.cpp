/*
 * Carries one row to and from JSON and into text, field by field. The key strings in decode and
 * toJson have to match, or a value that was written would be read back as absent.
 */
#include "core/model/ChangeIpModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<ChangeIpModel> ChangeIpModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "ChangeIpModel.fromJson");
}

Result<ChangeIpModel> ChangeIpModel::decode(const ordered_json &json)
{
    // After the first failure the remaining reads do nothing, so no check is needed between them,
    // and result() returns the error in place of a half-filled record.
    JsonMembers members(json, "ChangeIpModel");
    ChangeIpModel record;
    members.read("ip", record.ip);
    members.read("order", record.order);
    members.read("led", record.led);
    members.read("targetIp", record.targetIp);
    members.read("cpuType", record.cpuType);
    members.read("mask", record.mask);
    members.read("gateway", record.gateway);
    return members.result(std::move(record));
}

ordered_json ChangeIpModel::toJson() const
{
    // ordered_json keeps insertion order, so the members are written in the order assigned here.
    ordered_json json = ordered_json::object();
    json["ip"] = JsonMembers::value(ip);
    json["order"] = JsonMembers::value(order);
    json["led"] = JsonMembers::value(led);
    json["targetIp"] = JsonMembers::value(targetIp);
    json["cpuType"] = JsonMembers::value(cpuType);
    json["mask"] = JsonMembers::value(mask);
    json["gateway"] = JsonMembers::value(gateway);
    return json;
}

QString ChangeIpModel::toString() const
{
    return RecordPrinter(QStringLiteral("ChangeIpModel"))
        .add("ip", ip)
        .add("order", order)
        .add("led", led)
        .add("targetIp", targetIp)
        .add("cpuType", cpuType)
        .add("mask", mask)
        .add("gateway", gateway)
        .text();
}
