#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

#include "core/util/Result.h"

// Reading members of the miners' JSON replies as the records want them.
class JsonText
{
public:
    // Decodes a reply; a text that is not JSON fails.
    static Result<nlohmann::json> decode(const QString &text);

    // The text form of a value: a text unchanged, a number as its shortest decimal text, an
    // absent member or null as "null", a flag as "true" or "false". Lists and objects fail.
    static Result<QString> textForm(const nlohmann::json *value);

    // A member taken as text: a text, or nothing when absent or null; any other value fails.
    static Result<std::optional<QString>> asText(const nlohmann::json *value);

    // A whole number; a fractional, non-finite or non-numeric value fails.
    static Result<qint64> asWhole(const nlohmann::json &value);

    // A finite number of any kind.
    static Result<double> asNumber(const nlohmann::json *value);

    // The member `key` of an object, or nullptr when absent.
    static const nlohmann::json *member(const nlohmann::json &object, const char *key);

    // A short description for failure texts: a scalar as JSON, a list or object by its kind
    // (never written out, however deep it is nested).
    static QString describe(const nlohmann::json &value);

    static QString toQString(const std::string &utf8);
};
