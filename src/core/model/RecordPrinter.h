#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The printed form of records: the class name, "{", "name: value" pairs separated by
// ", ", then "}". Absent values print as null, flags as true or false, lists as [a, b],
// maps as {k: v} and nested records in their own printed form.
class RecordPrinter
{
public:
    explicit RecordPrinter(const QString &className);

    RecordPrinter &field(const char *name, const QString &printedValue);
    RecordPrinter &field(const QString &name, const QString &printedValue);
    template<typename N, typename T>
    RecordPrinter &add(const N &name, const T &value)
    {
        return field(name, print(value));
    }
    QString text() const;

    static QString print(const QString &value);
    static QString print(qint64 value);
    static QString print(bool value);
    // A real number: the shortest text that reads back the same, with ".0" for a whole one.
    static QString print(double value);
    static QString print(const QStringList &value);
    // A JSON value as a map or list would print: {key: value}, [a, b], texts as they are.
    static QString print(const nlohmann::ordered_json &value);

    template<typename T>
    static QString print(const std::optional<T> &value)
    {
        return value ? print(*value) : nullText();
    }

    template<typename T>
    static QString print(const QList<T> &list)
    {
        QStringList items;
        items.reserve(list.size());
        for (const T &item : list)
            items.append(print(item));
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }

    // A nested record.
    template<typename T>
        requires requires(const T &record) { record.toString(); }
    static QString print(const T &record)
    {
        return record.toString();
    }

    static QString nullText();

private:
    QString m_text;
    bool m_first = true;
};
