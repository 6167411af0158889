#pragma once

#include "core/util/Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

class QSqlRecord;

// Statements of the record stores: every value travels as a bound parameter, and a
// failure comes back with the driver's text instead of being dropped.
class DbQuery
{
public:
    DbQuery() = delete;

    // Prepares the statement.
    static Result<QSqlQuery> prepare(const QSqlDatabase &db, const QString &sql);
    // Prepares and runs the statement with the values bound in order.
    static Result<QSqlQuery> run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    // Runs an already prepared statement with the values bound in order.
    static Result<void> exec(QSqlQuery &query, const QVariantList &values);

    // The statement and its values, as the stores log them.
    static QString describe(const QString &sql, const QVariantList &values);

    // A row as a JSON object keyed by column name: text, whole number, real or null.
    static nlohmann::ordered_json rowJson(const QSqlRecord &record);

    // "?, ?, ?" for count values.
    static QString placeholders(qsizetype count);
};
