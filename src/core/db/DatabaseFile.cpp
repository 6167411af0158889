#include "core/db/DatabaseFile.h"

#include <QString>

#include <sqlite3.h>

namespace DatabaseFile {

Result<void> checkInPlace(sqlite3 *db)
{
    int moved = 0;
    // Answered by the file's own layer: on Unix a file whose path leads elsewhere now (or
    // nowhere); a Windows file cannot go while it is open, and memory has no file.
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return Result<void>::ok();
    return Result<void>::fail(QStringLiteral("the database file %1 was deleted or replaced while the program ran")
                                  .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))));
}

} // namespace DatabaseFile
