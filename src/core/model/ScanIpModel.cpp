/*
 * Converts one scan address between JSON, the struct and log text. decode pairs keys with fields
 * through a single JsonMembers reader, and fromJson passes its outcome through the logging step.
 * The same eight names stand in decode, toJson and toString, so a new stored field must go into
 * all three.
 */
#include "core/model/ScanIpModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<ScanIpModel> ScanIpModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "ScanIpModel.fromJson");
}

Result<ScanIpModel> ScanIpModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "ScanIpModel");
    ScanIpModel record;
    members.read("id", record.id);
    members.read("placeId", record.placeId);
    members.read("ipSegment", record.ipSegment);
    members.read("ip", record.ip);
    members.read("port", record.port);
    members.read("targetIp", record.targetIp);
    members.read("mask", record.mask);
    members.read("gateway", record.gateway);
    return members.result(std::move(record));
}

// cpuType, machineType, dna and type are not written, yet operator== compares them: a record with
// dna set differs from its own round trip.
ordered_json ScanIpModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["placeId"] = JsonMembers::value(placeId);
    json["ipSegment"] = JsonMembers::value(ipSegment);
    json["ip"] = JsonMembers::value(ip);
    json["port"] = JsonMembers::value(port);
    json["targetIp"] = JsonMembers::value(targetIp);
    json["mask"] = JsonMembers::value(mask);
    json["gateway"] = JsonMembers::value(gateway);
    return json;
}

QString ScanIpModel::toString() const
{
    return RecordPrinter(QStringLiteral("ScanIpModel"))
        .add("id", id)
        .add("placeId", placeId)
        .add("ipSegment", ipSegment)
        .add("ip", ip)
        .add("port", port)
        .add("targetIp", targetIp)
        .add("mask", mask)
        .add("gateway", gateway)
        .text();
}
