/*
 * Turns a custom field into JSON, back again and into text. decode does not log, so a bad entry in
 * a list is reported once, by the outermost record's fromJson.
 */
#include "core/model/CustomField.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<CustomField> CustomField::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "CustomField.fromJson");
}

Result<CustomField> CustomField::decode(const ordered_json &json)
{
    JsonMembers members(json, "CustomField");
    CustomField record;
    // Only a JSON whole number will do: 1.5 or the text "1" fails the record.
    members.read("order", record.order);
    members.read("fieldName", record.fieldName);
    return members.result(std::move(record));
}

ordered_json CustomField::toJson() const
{
    ordered_json json = ordered_json::object();
    json["order"] = JsonMembers::value(order);
    json["fieldName"] = JsonMembers::value(fieldName);
    return json;
}

QString CustomField::toString() const
{
    return RecordPrinter(QStringLiteral("CustomField"))
        .add("order", order)
        .add("fieldName", fieldName)
        .text();
}
