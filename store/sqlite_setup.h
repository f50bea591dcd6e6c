// How the SQLite library is set up for this program, before any blog file is opened.
#pragma once

namespace lark {

// The SQLite library of the system keeps no per-connection cache of small allocations
// and, by default, counts every allocation under one lock for the whole process: the
// connections that read a large blog at once (store/entries.h) then wait on each other
// for most of their time. The count is used for nothing here, so it is turned off.
// Call once at program start, before the first connection is opened; later it changes
// nothing.
void SetUpSqliteForThreads();

}  // namespace lark
