/*
 * Converts the settings document between JSON and its record, and prints it. Reading goes through
 * one JsonMembers that holds the first failure, so decode reads on without checks and settles the
 * outcome in result(). The nested records decode and encode themselves; this code only joins their
 * parts.
 */
#include "core/model/AppSettingModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

namespace {

template<typename T>
ordered_json arrayOf(const QList<T> &records)
{
    // Starts as an array because a default-constructed value would stay JSON null for an empty
    // list.
    ordered_json array = ordered_json::array();
    for (const T &record : records)
        array.push_back(record.toJson());
    return array;
}

// Two entries print as {a: x, b: y} in the order of entries(); an empty map prints as {}.
QString printed(const NetworkSegmentMap &map)
{
    QStringList pairs;
    for (const NetworkSegmentMap::Entry &entry : map.entries())
        pairs.append(entry.first + QLatin1String(": ") + entry.second.toString());
    return QLatin1Char('{') + pairs.join(QLatin1String(", ")) + QLatin1Char('}');
}

} // namespace

Result<AppSettingModel> AppSettingModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "AppSettingModel.fromJson");
}

Result<AppSettingModel> AppSettingModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "AppSettingModel");
    AppSettingModel document;
    members.read("usageModel", document.usageModel);
    members.readList("placeList", document.placeList);
    members.readRecord("currentPlace", document.currentPlace);
    // Read by hand because the keys of this object are data, not fixed names. An empty object
    // still gives a present, empty map.
    if (const ordered_json *segments = members.member("networkSegment")) {
        if (!segments->is_object()) {
            members.wrongKind("networkSegment", "an object", *segments);
        } else {
            NetworkSegmentMap map;
            // ok() in the condition ends the loop at the first group that fails to decode.
            for (auto member = segments->begin(); member != segments->end() && members.ok(); ++member) {
                Result<NetworkSegment> group = NetworkSegment::decode(member.value());
                if (!group)
                    members.fail("networkSegment", group.error());
                else
                    map.insert(QString::fromStdString(member.key()), std::move(group).value());
            }
            // After a failed group this map is partial, but result() then returns the error and
            // not the document.
            document.networkSegmentMap = std::move(map);
        }
    }
    members.readList("fieldList", document.fieldList);
    return members.result(std::move(document));
}

ordered_json AppSettingModel::toJson() const
{
    ordered_json json = ordered_json::object();
    // An absent usageModel is written as null, which decode reads back as absent; the fields below
    // are left out instead.
    json["usageModel"] = JsonMembers::value(usageModel);
    if (fieldList)
        json["fieldList"] = arrayOf(*fieldList);
    if (placeList)
        json["placeList"] = arrayOf(*placeList);
    if (currentPlace)
        json["currentPlace"] = currentPlace->toJson();
    if (networkSegmentMap) {
        ordered_json segments = ordered_json::object();
        for (const NetworkSegmentMap::Entry &entry : networkSegmentMap->entries())
            segments[entry.first.toStdString()] = entry.second.toJson();
        json["networkSegment"] = std::move(segments);
    }
    return json;
}

QString AppSettingModel::toString() const
{
    return RecordPrinter(QStringLiteral("AppSettingModel"))
        .add("usageModel", usageModel)
        .add("placeList", placeList)
        .add("currentPlace", currentPlace)
        .field("networkSegmentMap",
               networkSegmentMap ? printed(*networkSegmentMap) : RecordPrinter::nullText())
        .add("fieldList", fieldList)
        .text();
}
