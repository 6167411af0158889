#pragma once

#include "core/util/Result.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QVariant;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the connection of Qt's SQLite driver and run through SQLite's own
// interface: values are bound by position (from 0, as in QSqlQuery) with no QVariant or name
// look-up per value, and the statement is reused row after row; a query's columns are read
// by position as SQLite holds them, with no QVariant per value either. The statement must be
// gone before its connection closes.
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
    // A query's value: null as NULL, a whole number or a real as such, anything else as its
    // text (a null QString as the empty text).
    void bindValue(int index, const QVariant &value);

    // Runs the statement to its end, then makes it ready for the next row's values. Fails
    // with SQLite's message when a bind or the statement failed, and a statement that writes
    // fails without running once the database file was deleted or replaced (DatabaseFile);
    // inside a transaction that has written already, its commit is where that is checked.
    Result<void> run();
    // The row id of the last insert on the connection.
    qint64 lastInsertId() const;

    // Steps a query to its next row: true on a row, false past the last one, when the
    // statement is made ready for its next values as after run(). Fails with SQLite's message.
    Result<bool> next();
    int columnCount() const;
    QString columnName(int column) const;
    enum class Type { Integer, Real, Text, Blob, Null };
    // Of the current row's column, as stored.
    Type type(int column) const;
    qint64 integer(int column) const;
    // The column as text, decoded from the UTF-8 SQLite keeps; empty for NULL.
    QString text(int column) const;

private:
    struct PendingText
    {
        int index;
        qsizetype offset;
        qsizetype size;
    };

    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement);
    void noteBind(int code);
    // Binds the row's pending texts: the first code that failed, or SQLITE_OK.
    int bindPending();
    // Ready for the next values; the message of `code` unless it says the statement is done.
    QString finish(int code);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_bindError = 0;
    // The row's texts: bound once the row is complete, as the buffer may move while it grows.
    QByteArray m_texts;
    QList<PendingText> m_pending;
    bool m_stepping = false;
};
