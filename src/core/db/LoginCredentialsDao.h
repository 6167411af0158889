#pragma once

#include "core/model/LoginCredentialsModel.h"
#include "core/util/ProtectedValueSource.h"
#include "core/util/Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The store of web-interface logins per machine type (table tb_login_credentials). The
// password is written protected by SecretProtector and read back as typed; an older row
// holding a plain password reads unchanged. No statement or log line shows a password.
class LoginCredentialsDao
{
public:
    explicit LoginCredentialsDao(const QSqlDatabase &db);
    LoginCredentialsDao(const LoginCredentialsDao &) = delete;
    LoginCredentialsDao &operator=(const LoginCredentialsDao &) = delete;

    const QString &tableName() const { return m_tableName; }

    // The 20 newest records, newest first.
    Result<QList<LoginCredentialsModel>> getLoginCredentialsList() const;
    // The oldest record of the maker's miners (type "1"), or a record with every field empty.
    Result<LoginCredentialsModel> getLoginCredentials() const;
    // Inserts the record; the new row's id.
    Result<qint64> saveLoginCredentials(const LoginCredentialsModel &record);
    // Deletes the records of that machine type; the number deleted.
    Result<qint64> delLoginCredentials(const QString &machineType);

private:
    Result<QList<LoginCredentialsModel>> _select(const QString &sql, const QVariantList &values) const;
    // The stored passwords that are protected: no key is used that would orphan them.
    ProtectedValueSource::Held heldProtectedPasswords() const;

    QSqlDatabase m_db;
    QString m_tableName;
    ProtectedValueSource m_protectedValues;
};
