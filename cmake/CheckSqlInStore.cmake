# Run by the build: stops with an error naming every program file outside store/ that
# speaks to SQLite itself. The rest of the program passes the store a StoreHandle and
# calls its functions; only store/ (and the tests, benchmarks and fuzz targets, which
# build and inspect files as an outside program would) write statements.
file(GLOB_RECURSE files "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(FILTER files EXCLUDE REGEX "^${SOURCE_DIR}/(store|tests|bench|fuzz|build[^/]*)/")
set(offenders)
foreach(f IN LISTS files)
  file(STRINGS "${f}" hits REGEX "SQLite::|SQLiteCpp|sqlite3\\.h|\\.sqlite\\(\\)")
  if(hits)
    list(APPEND offenders "${f}")
  endif()
endforeach()
if(offenders)
  message(FATAL_ERROR "Only store/ may speak SQL; these files do:\n${offenders}")
endif()
