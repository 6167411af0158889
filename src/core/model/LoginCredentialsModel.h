#pragma once

#include <optional>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// The web-interface login of one machine type. toJson writes "id", "machineType",
// "username", "password" (the row form); toString leaves the password out.
struct LoginCredentialsModel
{
    std::optional<qint64> id;
    std::optional<QString> machineType; // "1" the maker's miners, "2" Antminer
    std::optional<QString> username;
    std::optional<QString> password; // as typed; never printed
    // Set by the store when the stored password could not be read; the password is then
    // absent and must not be sent in its place. Never stored, nor part of the JSON form.
    bool passwordUnreadable = false;

    // Each field from the member of its key; a missing member or null leaves it absent, a
    // member of the wrong kind fails the record (the failure is logged).
    static Result<LoginCredentialsModel> fromJson(const nlohmann::ordered_json &json);
    // As fromJson, without the log line (for records nested in another).
    static Result<LoginCredentialsModel> decode(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const LoginCredentialsModel &other) const = default;
};
