#pragma once

#include "core/util/Result.h"

struct sqlite3;

// Whether the database file a connection has open is still the one at its path. A file that
// was deleted or replaced while the program ran takes writes that nobody reads again (or
// that belong to another file); SQLite itself notices only outside the write-ahead log.
namespace DatabaseFile {

// Fails with the reason once the connection's file was deleted or replaced since SQLite
// opened it; an in-memory database never fails.
Result<void> checkInPlace(sqlite3 *db);

} // namespace DatabaseFile
