/*
 * Reads, writes and prints two optional column properties; fromJson is decode plus a log line on
 * failure.
 */
#include "core/model/ColumnPropertiesModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<ColumnPropertiesModel> ColumnPropertiesModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "ColumnPropertiesModel.fromJson");
}

Result<ColumnPropertiesModel> ColumnPropertiesModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "ColumnPropertiesModel");
    ColumnPropertiesModel record;
    members.read("allowSorting", record.allowSorting);
    // Takes a whole number as well as a fraction, so 50 gives 50.0, while the text "50" fails the
    // record.
    members.read("minWidth", record.minWidth);
    return members.result(std::move(record));
}

ordered_json ColumnPropertiesModel::toJson() const
{
    ordered_json json = ordered_json::object();
    // An absent property is still written, as null, so both keys are present in the output.
    json["allowSorting"] = JsonMembers::value(allowSorting);
    json["minWidth"] = JsonMembers::value(minWidth);
    return json;
}

QString ColumnPropertiesModel::toString() const
{
    return RecordPrinter(QStringLiteral("ColumnPropertiesModel"))
        .add("allowSorting", allowSorting)
        .add("minWidth", minWidth)
        .text();
}
