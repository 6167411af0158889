#pragma once

#include <type_traits>
#include <utility>

#include <QString>

#include <nlohmann/json.hpp>

#include "core/model/JsonMembers.h"
#include "core/model/RecordPrinter.h"
#include "core/util/Result.h"

// A text key with a value of a type chosen per use: option tables (QString), worker results
// (a JSON value), cron jobs. JSON form: {"key": ..., "value": ...}.
template<typename V = QString>
struct KeyValueModel
{
    QString key;
    V value;

    // "key" must be a text; "value" is taken unchanged (a JSON value as it is, a QString
    // value must be a text). Failures are logged.
    static Result<KeyValueModel> fromJson(const nlohmann::ordered_json &json)
    {
        return JsonMembers::logged(decode(json), "KeyValueModel.fromJson");
    }

    static Result<KeyValueModel> decode(const nlohmann::ordered_json &json)
    {
        static_assert(std::is_same_v<V, QString> || std::is_same_v<V, nlohmann::ordered_json>,
                      "KeyValueModel reads JSON only for text or JSON values");
        JsonMembers members(json, "KeyValueModel");
        std::optional<QString> key;
        members.read("key", key);
        if (members.ok() && !key)
            members.fail("key", QStringLiteral("is required"));
        KeyValueModel record{key.value_or(QString()), V()};
        if constexpr (std::is_same_v<V, nlohmann::ordered_json>) {
            if (members.ok() && json.contains("value"))
                record.value = json["value"];
        } else {
            std::optional<QString> value;
            members.read("value", value);
            if (members.ok() && !value)
                members.fail("value", QStringLiteral("is required"));
            record.value = value.value_or(QString());
        }
        return members.result(std::move(record));
    }

    nlohmann::ordered_json toJson() const
    {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["key"] = key.toStdString();
        if constexpr (std::is_same_v<V, QString>)
            json["value"] = value.toStdString();
        else
            json["value"] = value;
        return json;
    }

    // "KeyValueModel {key: k, value: v}" (with a blank before the brace).
    QString toString() const
    {
        return QStringLiteral("KeyValueModel {key: ") + key + QStringLiteral(", value: ")
            + RecordPrinter::print(value) + QLatin1Char('}');
    }

    bool operator==(const KeyValueModel &other) const = default;
};
