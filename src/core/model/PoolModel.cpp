/*
 * Moves a pool preset between the record, its JSON object and its printed form. The JSON carries
 * the password in both directions, whereas the printed form omits it, so the two outputs are not
 * interchangeable.
 */
#include "core/model/PoolModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<PoolModel> PoolModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "PoolModel.fromJson");
}

Result<PoolModel> PoolModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "PoolModel");
    PoolModel record;
    members.read("id", record.id);
    members.read("name", record.name);
    members.read("worker", record.worker);
    members.read("pool1", record.pool1);
    members.read("pool2", record.pool2);
    members.read("pool3", record.pool3);
    members.read("password", record.password);
    return members.result(std::move(record));
}

ordered_json PoolModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["name"] = JsonMembers::value(name);
    json["worker"] = JsonMembers::value(worker);
    json["pool1"] = JsonMembers::value(pool1);
    json["pool2"] = JsonMembers::value(pool2);
    json["pool3"] = JsonMembers::value(pool3);
    // Written as held in the record, so the returned object contains the password in plain form
    // and should not go to a log; use toString() there.
    json["password"] = JsonMembers::value(password);
    return json;
}

QString PoolModel::toString() const
{
    // Two presets that differ only in their password print the same text, although operator==
    // finds them unequal.
    return RecordPrinter(QStringLiteral("PoolModel"))
        .add("id", id)
        .add("name", name)
        .add("worker", worker)
        .add("pool1", pool1)
        .add("pool2", pool2)
        .add("pool3", pool3)
        .text();
}
