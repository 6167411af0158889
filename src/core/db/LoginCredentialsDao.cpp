/*
 * Keeps web logins in one SQLite table and stands between the plain passwords callers use and the
 * protected ones on disk. Saving protects the password before it is bound; both reads go through
 * one helper that turns a row into JSON, then into a model, and only then unprotects its password.
 * The object also offers its protected values to ProtectedValueSource through a callback, which
 * runs a query of its own on the same connection.
 */
#include "core/db/LoginCredentialsDao.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/db/DbQuery.h"
#include "core/log/Logger.h"
#include "core/security/SecretProtector.h"

namespace {

// Shared by the SELECTs and the INSERT. The INSERT binds its values by position, so a change here
// needs the same change in its placeholders and in its value list.
const QString kColumns = QStringLiteral("id, machineType, username, password");

// An absent value becomes an invalid QVariant, stored as SQL NULL; a present but empty text stays
// a text, so the two can be told apart when read back.
QVariant boundText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// The callback captures this, so it is tied to this one object and its address. It queries m_db,
// which is therefore initialised before it.
LoginCredentialsDao::LoginCredentialsDao(const QSqlDatabase &db)
    : m_db(db)
    , m_tableName(QStringLiteral("tb_login_credentials"))
    , m_protectedValues([this] { return heldProtectedPasswords(); })
{
    const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS tb_login_credentials (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "machineType TEXT, username TEXT, password TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tb_login_credentials_machineType_idx "
                       "ON tb_login_credentials (machineType)"),
    };
    // A constructor has no result to return, so a failure is only logged here; later statements on
    // a missing table then report their own error.
    for (const QString &sql : statements) {
        if (const Result<QSqlQuery> done = DbQuery::run(m_db, sql); !done)
            logger.i(QStringLiteral(u"[LoginCredentialsDao] 建表语句执行失败: ") + sql + QStringLiteral(" - ")
                     + done.error());
    }
}

// A failed query or a row the model rejects fails the whole list, while a password that cannot be
// unprotected costs only that field.
Result<QList<LoginCredentialsModel>> LoginCredentialsDao::_select(const QString &sql, const QVariantList &values) const
{
    Result<QSqlQuery> run = DbQuery::run(m_db, sql, values);
    if (!run)
        return Result<QList<LoginCredentialsModel>>::fail(run.error());
    QSqlQuery query = std::move(run).value();
    QList<LoginCredentialsModel> records;
    while (query.next()) {
        Result<LoginCredentialsModel> read = LoginCredentialsModel::fromJson(DbQuery::rowJson(query.record()));
        if (!read)
            return Result<QList<LoginCredentialsModel>>::fail(read.error());
        LoginCredentialsModel record = std::move(read).value();
        if (record.password) {
            const Result<QString> plain = SecretProtector::unprotect(*record.password);
            if (plain) {
                record.password = plain.value();
            } else {
                // The record stays usable (listed, deleted); only its password is lost.
                logger.i(QStringLiteral(u"[LoginCredentialsDao] 密码无法解密, id: [")
                         + (record.id ? QString::number(*record.id) : QStringLiteral("null")) + QStringLiteral("] ") + plain.error());
                record.password.reset();
                // Tells a password that was stored but is lost from one that was never set; both
                // leave the field empty.
                record.passwordUnreadable = true;
            }
        }
        records.append(std::move(record));
    }
    return Result<QList<LoginCredentialsModel>>::ok(std::move(records));
}

Result<QList<LoginCredentialsModel>> LoginCredentialsDao::getLoginCredentialsList() const
{
    const QString sql = QStringLiteral("SELECT ") + kColumns
                        + QStringLiteral(" FROM tb_login_credentials ORDER BY id DESC LIMIT ? OFFSET ?");
    const QVariantList values{20, 0};
    logger.i(QStringLiteral(u"getLoginCredentialsList 准备执行的SQL: ") + DbQuery::describe(sql, values));
    return _select(sql, values);
}

Result<LoginCredentialsModel> LoginCredentialsDao::getLoginCredentials() const
{
    const QString sql = QStringLiteral("SELECT ") + kColumns
                        + QStringLiteral(" FROM tb_login_credentials WHERE machineType = ? ORDER BY id ASC LIMIT 1");
    const QVariantList values{QStringLiteral("1")};
    logger.i(QStringLiteral(u"getLoginCredentials 准备执行的SQL: ") + DbQuery::describe(sql, values));
    Result<QList<LoginCredentialsModel>> rows = _select(sql, values);
    if (!rows)
        return Result<LoginCredentialsModel>::fail(rows.error());
    // No match counts as success, so callers have to look at the fields, not at the result, to
    // learn whether a login exists.
    if (rows.value().isEmpty())
        return Result<LoginCredentialsModel>::ok(LoginCredentialsModel{});
    return Result<LoginCredentialsModel>::ok(rows.value().first());
}

Result<qint64> LoginCredentialsDao::saveLoginCredentials(const LoginCredentialsModel &record)
{
    QVariant password;
    if (record.password) {
        const Result<QString> protectedPassword = SecretProtector::protect(*record.password);
        // Nothing is inserted when protecting fails: the plain password must not reach the table
        // as a fallback. A record without a password skips this and stores NULL.
        if (!protectedPassword)
            return Result<qint64>::fail(protectedPassword.error());
        password = protectedPassword.value();
    }
    // A null id lets SQLite assign the next one. An id that is already taken makes this plain
    // INSERT fail; it does not replace the row.
    Result<QSqlQuery> run = DbQuery::run(
        m_db,
        QStringLiteral("INSERT INTO tb_login_credentials (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?)"),
        {record.id ? QVariant::fromValue(*record.id) : QVariant(), boundText(record.machineType),
         boundText(record.username), password});
    if (!run)
        return Result<qint64>::fail(run.error());
    const qint64 id = run.value().lastInsertId().toLongLong();
    logger.i(QStringLiteral(u"保存 LoginCredentials 成功, id: [") + QString::number(id) + u']');
    return Result<qint64>::ok(id);
}

ProtectedValueSource::Held LoginCredentialsDao::heldProtectedPasswords() const
{
    ProtectedValueSource::Held held;
    Result<QSqlQuery> stored =
        DbQuery::run(m_db, QStringLiteral("SELECT password FROM tb_login_credentials WHERE password IS NOT NULL"), {});
    // A table that cannot be read may still hold them.
    if (!stored) {
        held.partlyUnread = true;
        return held;
    }
    QSqlQuery query = std::move(stored).value();
    while (query.next()) {
        const QString password = query.value(0).toString();
        // Values stored in plain form depend on no key, so they are left out.
        if (SecretProtector::isProtected(password))
            held.values.append(password);
    }
    return held;
}

Result<qint64> LoginCredentialsDao::delLoginCredentials(const QString &machineType)
{
    // Kept apart from the statement so that the log line can show the same condition with its
    // value.
    const QString condition = QStringLiteral("machineType = ?");
    const QVariantList values{machineType};
    Result<QSqlQuery> run =
        DbQuery::run(m_db, QStringLiteral("DELETE FROM tb_login_credentials WHERE ") + condition, values);
    if (!run)
        return Result<qint64>::fail(run.error());
    // Deleting a type that has no rows succeeds with 0.
    const qint64 deleted = run.value().numRowsAffected();
    logger.i(QStringLiteral(u"删除 LoginCredentials 成功, 数量: [") + QString::number(deleted)
             + QStringLiteral(u"] 条件  [") + DbQuery::describe(condition, values) + u']');
    return Result<qint64>::ok(deleted);
}
