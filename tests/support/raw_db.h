// The open blog's connection, for tests that look at or damage the file the way an
// outside program would. The program itself never holds the connection (see
// store/store_handle.h).
#pragma once
#include <SQLiteCpp/Database.h>

#include "store/blog_db.h"
#include "store/store_handle.h"

namespace lark {

inline SQLite::Database& RawDb(BlogDb& blog) { return StoreHandle(blog).sqlite(); }

}  // namespace lark
