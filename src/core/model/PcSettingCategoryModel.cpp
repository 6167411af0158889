/*
 * Converts a category entry between the record, a JSON object and printed text. Both ways of
 * reading share decode(), so they accept the same input and differ only in logging.
 */
#include "core/model/PcSettingCategoryModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<PcSettingCategoryModel> PcSettingCategoryModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "PcSettingCategoryModel.fromJson");
}

Result<PcSettingCategoryModel> PcSettingCategoryModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "PcSettingCategoryModel");
    PcSettingCategoryModel record;
    members.read("id", record.id);
    members.read("name", record.name);
    return members.result(std::move(record));
}

ordered_json PcSettingCategoryModel::toJson() const
{
    // An ordered object keeps its members in the order of assignment, so swapping these lines
    // would change the written text: "id" comes before "name".
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["name"] = JsonMembers::value(name);
    return json;
}

QString PcSettingCategoryModel::toString() const
{
    return RecordPrinter(QStringLiteral("PcSettingCategoryModel"))
        .add("id", id)
        .add("name", name)
        .text();
}
