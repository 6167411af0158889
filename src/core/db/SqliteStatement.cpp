/*
 * Wraps one prepared statement that is bound, run and bound again for row after row. Numbers and
 * nulls go to SQLite at once, while texts gather in one buffer and are bound just before the first
 * step; a bind failure is remembered and surfaces from run() or next(). Both end in finish(),
 * which resets the statement and empties the buffers for the next values. Column readers are
 * meaningful only after next() has returned true and before it is called again.
 */
#include "core/db/SqliteStatement.h"

#include "core/db/DatabaseFile.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <utility>

namespace {

// Appends the text as UTF-8; ASCII, by far the most common, is copied byte for byte.
void appendUtf8(QByteArray &buffer, const QString &text)
{
    const qsizetype start = buffer.size();
    // Reserves one byte per UTF-16 unit, exact for ASCII. At the first other character the partial
    // copy is cut off and the whole text converted: "aé" grows the buffer by 2, shrinks it back,
    // then appends 3 bytes.
    buffer.resize(start + text.size());
    char *out = buffer.data() + start;
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (in[i].unicode() >= 0x80) {
            buffer.resize(start);
            buffer.append(text.toUtf8());
            return;
        }
        out[i] = char(in[i].unicode());
    }
}

QString messageOf(sqlite3 *db, int code)
{
    // The connection's message describes its latest failed call, so it must be read before further
    // calls replace it. Without a connection the general text for the code is used.
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return QString::fromUtf8(message ? message : sqlite3_errstr(code));
}

} // namespace

sqlite3 *SqliteStatement::handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant value = db.driver()->handle();
    // The type name is checked before the cast below, because the driver's handle is an untyped
    // variant and another driver would hold a different pointer.
    if (!value.isValid() || qstrcmp(value.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() points at the stored pointer, not at the database, hence the extra dereference.
    return *static_cast<sqlite3 *const *>(value.constData());
}

Result<SqliteStatement> SqliteStatement::prepare(const QSqlDatabase &db, const QString &sql)
{
    sqlite3 *connection = handle(db);
    if (!connection)
        return Result<SqliteStatement>::fail(QStringLiteral("the database is not an open SQLite connection"));
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes, so 8 characters are passed as 16. The persistent flag tells SQLite
    // that the statement will be kept and reused. With a null tail, anything after the first
    // statement in `sql` is ignored.
    const int code = sqlite3_prepare16_v3(connection, sql.utf16(), int(sql.size() * sizeof(char16_t)),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        // Taken before the finalize, which is another call on the same connection.
        const QString error = messageOf(connection, code);
        sqlite3_finalize(statement);
        return Result<SqliteStatement>::fail(error);
    }
    return Result<SqliteStatement>::ok(SqliteStatement(connection, statement));
}

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *statement)
    : m_db(db)
    , m_statement(statement)
{
}

// The source keeps a null statement, which its destructor may finalize without effect. The text
// buffer changes owner without moving in memory, so texts already bound from it remain valid.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_bindError(std::exchange(other.m_bindError, 0))
    , m_texts(std::move(other.m_texts))
    , m_pending(std::move(other.m_pending))
    , m_stepping(std::exchange(other.m_stepping, false))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    // Without this check a self-move would finalize the very statement it is meant to keep.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_bindError = std::exchange(other.m_bindError, 0);
        m_texts = std::move(other.m_texts);
        m_pending = std::move(other.m_pending);
        m_stepping = std::exchange(other.m_stepping, false);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::noteBind(int code)
{
    // Only the first failure is kept, since later ones may merely follow from it.
    if (code != SQLITE_OK && m_bindError == SQLITE_OK)
        m_bindError = code;
}

void SqliteStatement::bindNull(int index)
{
    // Callers count parameters from 0, SQLite from 1.
    noteBind(sqlite3_bind_null(m_statement, index + 1));
}

void SqliteStatement::bindText(int index, const QString &text)
{
    const qsizetype offset = m_texts.size();
    appendUtf8(m_texts, text);
    // Records a place in the buffer, not a pointer. Binding "ab" and then "é" on an empty buffer
    // gives offset 0 with size 2, then offset 2 with size 2.
    m_pending.append({index, offset, m_texts.size() - offset});
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    noteBind(sqlite3_bind_int64(m_statement, index + 1, value));
}

void SqliteStatement::bindText(int index, const std::optional<QString> &text)
{
    if (text)
        bindText(index, *text);
    else
        bindNull(index);
}

void SqliteStatement::bindInteger(int index, const std::optional<qint64> &value)
{
    if (value)
        bindInteger(index, *value);
    else
        bindNull(index);
}

void SqliteStatement::bindValue(int index, const QVariant &value)
{
    // In Qt 6 a variant holding a null QString is not itself null, so it passes this test and ends
    // in the default case as empty text.
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        bindInteger(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        noteBind(sqlite3_bind_double(m_statement, index + 1, value.toDouble()));
        break;
    default:
        bindText(index, value.toString());
        break;
    }
}

int SqliteStatement::bindPending()
{
    // A text that is not NUL-terminated is fine: its length is given.
    const char *texts = m_texts.constData();
    // SQLITE_STATIC makes SQLite read straight from m_texts without copying, so the buffer must
    // stay unchanged until finish() has cleared the bindings.
    for (const PendingText &text : m_pending)
        noteBind(sqlite3_bind_text(m_statement, text.index + 1, texts + text.offset, int(text.size), SQLITE_STATIC));
    // Also covers failures noted earlier by the number and null binds, so the statement is not
    // stepped with a value missing.
    return m_bindError;
}

QString SqliteStatement::finish(int code)
{
    // After a failed bind the code's general text is used, because later calls may have changed
    // the connection's message. Success gives a null string, which callers tell apart from an
    // empty message.
    const QString error = code == SQLITE_DONE ? QString() : messageOf(m_bindError ? nullptr : m_db, code);
    // Reset and clear come before the buffer is emptied, since the bindings still point into it.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_bindError = SQLITE_OK;
    // resize(0) keeps the allocated memory, so following rows of similar size need no new
    // allocation.
    m_texts.resize(0);
    m_pending.resize(0);
    m_stepping = false;
    return error;
}

Result<void> SqliteStatement::run()
{
    // The first write of a transaction (or a write on its own) checks the file; the rest of
    // that transaction's writes go where the first went, and its commit checks again
    // (BatchSave), so a batch's rows cost no look at the file each.
    if (!sqlite3_stmt_readonly(m_statement) && sqlite3_txn_state(m_db, nullptr) != SQLITE_TXN_WRITE) {
        if (const Result<void> inPlace = DatabaseFile::checkInPlace(m_db); !inPlace) {
            // SQLITE_DONE yields no message; the call only discards the row's values, so that they
            // do not leak into the next run.
            finish(SQLITE_DONE);
            return inPlace;
        }
    }
    int code = bindPending();
    if (code == SQLITE_OK) {
        // Rows the statement returns are stepped over and discarded; use next() to read them.
        do
            code = sqlite3_step(m_statement);
        while (code == SQLITE_ROW);
    }
    const QString error = finish(code);
    // Tests for null, not empty, so a failure with an empty message is still a failure.
    if (!error.isNull())
        return Result<void>::fail(error);
    return Result<void>::ok();
}

Result<bool> SqliteStatement::next()
{
    // Texts are bound only before the first step, because SQLite refuses binds on a statement that
    // is part-way through its rows.
    int code = m_stepping ? SQLITE_OK : bindPending();
    m_stepping = true;
    if (code == SQLITE_OK)
        code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return Result<bool>::ok(true);
    // Reached at the end of the rows as well as on failure. As the bindings are cleared, a further
    // call would start the query again with its parameters NULL.
    const QString error = finish(code);
    if (!error.isNull())
        return Result<bool>::fail(error);
    return Result<bool>::ok(false);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

SqliteStatement::Type SqliteStatement::type(int column) const
{
    // Ask for the type before text(): reading a column as text may convert it, after which its
    // reported type is undefined.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // The text is fetched before its size, because the fetch may convert the value and the size
    // must be that of the result. NULL gives a null pointer with size 0, caught below.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    if (size == 0) {
        // Shared: most of a record's columns are empty.
        static const QString empty = QStringLiteral("");
        return empty;
    }
    return QString::fromUtf8(bytes, size);
}

qint64 SqliteStatement::lastInsertId() const
{
    // Belongs to the connection, not to this statement: an insert by another statement on it
    // changes the answer.
    return sqlite3_last_insert_rowid(m_db);
}
