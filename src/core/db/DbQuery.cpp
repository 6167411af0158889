#include "core/db/DbQuery.h"

#include "core/db/DatabaseFile.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>
#include <QSqlResult>

#include <sqlite3.h>

namespace {

// SQLite's own reason ("database or disk is full") where it gave one; the driver's words
// around it add nothing the operator can act on.
QString errorText(const QSqlError &error)
{
    const QString reason = error.databaseText().trimmed();
    if (!reason.isEmpty())
        return reason;
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("database error") : text;
}

QString printValue(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

// A statement that writes fails without running once the database file was deleted or
// replaced; reads go on, from the file still open.
Result<void> fileInPlaceFor(const QSqlQuery &query)
{
    const QVariant statement = query.result() ? query.result()->handle() : QVariant();
    if (!statement.isValid() || qstrcmp(statement.typeName(), "sqlite3_stmt*") != 0)
        return Result<void>::ok();
    sqlite3_stmt *prepared = *static_cast<sqlite3_stmt *const *>(statement.constData());
    if (!prepared || sqlite3_stmt_readonly(prepared))
        return Result<void>::ok();
    return DatabaseFile::checkInPlace(sqlite3_db_handle(prepared));
}

} // namespace

Result<QSqlQuery> DbQuery::prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // Results are read once, front to back; SQLite then need not keep every row in memory.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return Result<QSqlQuery>::fail(errorText(query.lastError()));
    return Result<QSqlQuery>::ok(std::move(query));
}

Result<QSqlQuery> DbQuery::run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Result<QSqlQuery> prepared = prepare(db, sql);
    if (!prepared)
        return prepared;
    QSqlQuery query = std::move(prepared).value();
    const Result<void> done = exec(query, values);
    if (!done)
        return Result<QSqlQuery>::fail(done.error());
    return Result<QSqlQuery>::ok(std::move(query));
}

Result<void> DbQuery::exec(QSqlQuery &query, const QVariantList &values)
{
    if (const Result<void> inPlace = fileInPlaceFor(query); !inPlace)
        return inPlace;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // The driver binds a null QString as SQL NULL; a present text that happens to be a
        // null QString is still the empty text.
        if (!value.isNull() && value.metaType() == QMetaType::fromType<QString>() && value.toString().isNull())
            query.bindValue(int(i), QStringLiteral(""));
        else
            query.bindValue(int(i), value);
    }
    if (!query.exec())
        return Result<void>::fail(errorText(query.lastError()));
    return Result<void>::ok();
}

QString DbQuery::describe(const QString &sql, const QVariantList &values)
{
    QStringList printed;
    printed.reserve(values.size());
    for (const QVariant &value : values)
        printed.append(printValue(value));
    return sql + QStringLiteral(" [") + printed.join(QStringLiteral(", ")) + QLatin1Char(']');
}

nlohmann::ordered_json DbQuery::rowJson(const QSqlRecord &record)
{
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (int i = 0; i < record.count(); ++i) {
        const QVariant value = record.value(i);
        const std::string name = record.fieldName(i).toStdString();
        if (value.isNull()) {
            row[name] = nullptr;
            continue;
        }
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            row[name] = value.toLongLong();
            break;
        case QMetaType::Double:
            row[name] = value.toDouble();
            break;
        default:
            row[name] = value.toString().toStdString();
            break;
        }
    }
    return row;
}

QString DbQuery::placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}
