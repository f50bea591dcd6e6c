#include "store/sqlite_setup.h"

#include <sqlite3.h>

namespace lark {

void SetUpSqliteForThreads() {
  // Refused (SQLITE_MISUSE) once the library is in use; the default then stays.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace lark
