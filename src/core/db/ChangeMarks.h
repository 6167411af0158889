#pragma once

#include <QSqlDatabase>

#include <optional>

// Tells whether a database may have changed since an earlier moment: the commits of other
// connections (SQLite's data version) and the rows this connection has changed. Equal marks
// mean nothing was written in between; different ones that something may have been.
struct ChangeMarks
{
    qint64 otherCommits = 0;
    qint64 ownChanges = 0;

    // None when the database is not an open SQLite connection or cannot be asked.
    static std::optional<ChangeMarks> read(const QSqlDatabase &db);

    bool operator==(const ChangeMarks &) const = default;
};
