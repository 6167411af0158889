#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/model/JsonMembers.h"
#include "core/util/Result.h"

// The stored list documents (pool presets, triggers, schedules): a compact JSON array of
// the records' objects in list order. An absent or empty text is an empty list.
template<typename T>
class RecordListJson
{
public:
    RecordListJson() = delete;

    // Fails on a malformed text, a non-array, or an entry its record cannot read.
    static Result<QList<T>> read(const QString &text)
    {
        if (text.isEmpty())
            return Result<QList<T>>::ok({});
        const nlohmann::ordered_json json = JsonMembers::parse(text);
        if (json.is_discarded())
            return Result<QList<T>>::fail(QStringLiteral("not valid JSON"));
        if (!json.is_array())
            return Result<QList<T>>::fail(QStringLiteral("not a JSON array"));
        QList<T> list;
        for (const nlohmann::ordered_json &entry : json) {
            Result<T> record = T::decode(entry);
            if (!record)
                return Result<QList<T>>::fail(record.error());
            list.append(std::move(record).value());
        }
        return Result<QList<T>>::ok(std::move(list));
    }

    static QString write(const QList<T> &list)
    {
        nlohmann::ordered_json json = nlohmann::ordered_json::array();
        for (const T &record : list)
            json.push_back(record.toJson());
        return JsonMembers::dump(json);
    }
};
