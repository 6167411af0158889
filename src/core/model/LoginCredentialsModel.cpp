/*
 * Converts a login to and from JSON and prints it. The password is part of toJson but not of
 * toString, so toString is the form for log lines.
 */
#include "core/model/LoginCredentialsModel.h"

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"

using nlohmann::ordered_json;

Result<LoginCredentialsModel> LoginCredentialsModel::fromJson(const ordered_json &json)
{
    return JsonMembers::logged(decode(json), "LoginCredentialsModel.fromJson");
}

Result<LoginCredentialsModel> LoginCredentialsModel::decode(const ordered_json &json)
{
    JsonMembers members(json, "LoginCredentialsModel");
    // passwordUnreadable has no key and stays false here, whatever the JSON holds.
    LoginCredentialsModel record;
    members.read("id", record.id);
    members.read("machineType", record.machineType);
    members.read("username", record.username);
    // A wrong kind is reported by key and type name only, so the value itself does not reach the
    // logged error.
    members.read("password", record.password);
    return members.result(std::move(record));
}

ordered_json LoginCredentialsModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = JsonMembers::value(id);
    json["machineType"] = JsonMembers::value(machineType);
    json["username"] = JsonMembers::value(username);
    json["password"] = JsonMembers::value(password);
    return json;
}

QString LoginCredentialsModel::toString() const
{
    // A field added to the record is printed only if it is added here as well.
    return RecordPrinter(QStringLiteral("LoginCredentialsModel"))
        .add("id", id)
        .add("username", username)
        .add("machineType", machineType)
        .text();
}
