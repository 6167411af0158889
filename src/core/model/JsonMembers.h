#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "core/util/Result.h"

// Reads the members of one record's JSON object with the records' rules: a missing member
// or JSON null leaves the field absent, a member of the wrong kind fails the record. The
// first failure is kept and later reads do nothing. Never throws.
class JsonMembers
{
public:
    JsonMembers(const nlohmann::ordered_json &object, const char *recordName);

    void read(const char *key, std::optional<QString> &field);
    void read(const char *key, std::optional<qint64> &field);
    void read(const char *key, std::optional<bool> &field);
    void read(const char *key, std::optional<double> &field);
    void read(const char *key, std::optional<QStringList> &field);

    // A nested record decoded by its own T::decode.
    template<typename T>
    void readRecord(const char *key, std::optional<T> &field)
    {
        const nlohmann::ordered_json *value = member(key);
        if (!value)
            return;
        Result<T> decoded = T::decode(*value);
        if (!decoded)
            return fail(key, decoded.error());
        field = std::move(decoded).value();
    }

    // An array of nested records, in array order.
    template<typename T>
    void readList(const char *key, std::optional<QList<T>> &field)
    {
        const nlohmann::ordered_json *value = member(key);
        if (!value)
            return;
        if (!value->is_array())
            return wrongKind(key, "an array", *value);
        QList<T> list;
        list.reserve(qsizetype(value->size()));
        for (const nlohmann::ordered_json &entry : *value) {
            Result<T> decoded = T::decode(entry);
            if (!decoded)
                return fail(key, decoded.error());
            list.append(std::move(decoded).value());
        }
        field = std::move(list);
    }

    // The member under key, or null when it is missing, JSON null, or reading has failed.
    const nlohmann::ordered_json *member(const char *key);
    void fail(const char *key, const QString &message);
    void wrongKind(const char *key, const char *expected, const nlohmann::ordered_json &value);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    template<typename T>
    Result<T> result(T record) const
    {
        return ok() ? Result<T>::ok(std::move(record)) : Result<T>::fail(m_error);
    }

    // The JSON value of a field; an absent field is JSON null.
    static nlohmann::ordered_json value(const std::optional<QString> &field);
    static nlohmann::ordered_json value(const std::optional<qint64> &field);
    static nlohmann::ordered_json value(const std::optional<bool> &field);
    static nlohmann::ordered_json value(const std::optional<double> &field);
    static nlohmann::ordered_json value(const std::optional<QStringList> &field);

    // Logs a failed top-level read as one line and passes the result on.
    template<typename T>
    static Result<T> logged(Result<T> result, const char *operation)
    {
        if (!result)
            logFailure(operation, result.error());
        return result;
    }
    static void logFailure(const char *operation, const QString &error);

    // Compact JSON text (no white space), never throwing on odd text.
    static QString dump(const nlohmann::ordered_json &json);
    // Parses a JSON text; a malformed text gives a discarded value.
    static nlohmann::ordered_json parse(const QString &text);

private:
    const nlohmann::ordered_json &m_object;
    QString m_record;
    QString m_error;
};
