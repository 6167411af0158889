#pragma once

#include "core/util/Result.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the connection of Qt's SQLite driver and run through SQLite's own
// interface: values are bound by position (from 0, as in QSqlQuery) with no QVariant or name
// look-up per value, and the statement is reused row after row. The statement must be gone
// before its connection closes.
class SqliteStatement
{
public:
    // The connection's own handle, or null when it is not an open SQLite connection.
    static sqlite3 *handle(const QSqlDatabase &db);

    static Result<SqliteStatement> prepare(const QSqlDatabase &db, const QString &sql);

    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement();

    void bindNull(int index);
    // Copied as UTF-8 into the statement's own buffer, reused row after row: the database
    // holds UTF-8, and SQLite would otherwise convert (and allocate) per value. A null
    // QString is bound as the empty text.
    void bindText(int index, const QString &text);
    void bindInteger(int index, qint64 value);
    // An empty optional as NULL.
    void bindText(int index, const std::optional<QString> &text);
    void bindInteger(int index, const std::optional<qint64> &value);

    // Runs the statement to its end, then makes it ready for the next row's values. Fails
    // with SQLite's message when a bind or the statement failed.
    Result<void> run();
    // The row id of the last insert on the connection.
    qint64 lastInsertId() const;

private:
    struct PendingText
    {
        int index;
        qsizetype offset;
        qsizetype size;
    };

    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement);
    void noteBind(int code);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_bindError = 0;
    // The row's texts: bound once the row is complete, as the buffer may move while it grows.
    QByteArray m_texts;
    QList<PendingText> m_pending;
};
