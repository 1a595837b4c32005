#include "platform/geometry/SqliteMemoryCount.h"

#include <mutex>
#include <sqlite3.h>

namespace tarnwick::geometry {

void StopSqliteMemoryCount() {
    static std::once_flag once;
    // Refused once SQLite has started; nothing is lost then but the speed.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace tarnwick::geometry
