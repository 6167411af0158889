#include "core/db/ChangeMarks.h"

#include "core/db/SqliteStatement.h"

#include <sqlite3.h>

std::optional<ChangeMarks> ChangeMarks::read(const QSqlDatabase &db)
{
    sqlite3 *connection = SqliteStatement::handle(db);
    if (!connection)
        return std::nullopt;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &statement, nullptr) != SQLITE_OK) {
        // Finalizing a null statement does nothing.
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    std::optional<ChangeMarks> marks;
    if (sqlite3_step(statement) == SQLITE_ROW)
        marks = ChangeMarks{sqlite3_column_int64(statement, 0), sqlite3_total_changes64(connection)};
    sqlite3_finalize(statement);
    return marks;
}
