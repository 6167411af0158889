/*
 * Maps a farm to and from a JSON object and prints it for reading by people. decode() does the
 * reading for fromJson() as well, which adds the logging.
 */
#include "core/model/Place.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<Place> Place::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "Place.fromJson");
}

Result<Place> Place::decode(const ordered_json &json)
{
    JsonMembers members(json, "Place");
    Place record;
    members.read("id", record.id);
    members.read("placeName", record.placeName);
    members.read("placeDesc", record.placeDesc);
    return members.result(std::move(record));
}

ordered_json Place::toJson() const
{
    ordered_json json = ordered_json::object();
    // An absent field still gets its key, written as null, and decode() turns that null back into
    // an absent field, so a round trip keeps the record equal.
    json["id"] = JsonMembers::value(id);
    json["placeName"] = JsonMembers::value(placeName);
    json["placeDesc"] = JsonMembers::value(placeDesc);
    return json;
}

QString Place::toString() const
{
    return RecordPrinter(QStringLiteral("Place"))
        .add("id", id)
        .add("placeName", placeName)
        .add("placeDesc", placeDesc)
        .text();
}
