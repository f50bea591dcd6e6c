# Run by the build: holds the code to its floors in one pass over every program file.
# Three rules, each a way the layering has been broken before or could silently be:
#   - an include points only to the same floor or one below, so the core never comes to
#     lean on the desktop or a rule of a higher folder on a lower one;
#   - a core file (floors 1 to 5) includes no Qt header, so the command line and the
#     tests stay free of a window system;
#   - only store/ speaks SQL; the rest passes the store a StoreHandle.
# Tests, benchmarks and fuzz targets build and inspect files as outside programs would,
# so they are not held to any of the three.
#
# A folder is placed by its first path component; its ui/ sub-folder holds windows and
# sits on the windows' floor whatever its parent is (but app/ui, the main window, which
# stands above the windows it opens). A folder missing from the table
# stops the build, so that a new one is placed on purpose.
cmake_minimum_required(VERSION 3.20)
set(floor_base 1)
set(floor_store 2)
set(floor_templates 3)
set(floor_options 3)
set(floor_help 3)
# The editors' rules that need no window: page names, Markdown the bar puts in.
set(floor_editors 3)
set(floor_generator 4)
set(floor_publish 5)
set(floor_export 5)
set(floor_import 5)
set(floor_update 5)
set(floor_updater 5)
set(floor_preview 5)
set(floor_cli 6)
set(floor_widgets 6)
set(floor_ui 7)
set(floor_app 8)
set(core_top 5)

# The updater program's entry is the desktop side of updater/: it links the archive
# reader and its own window.
set(top_floor_files "updater/main.cpp")

function(floor_of relpath out)
  if(relpath IN_LIST top_floor_files)
    set(${out} ${floor_app} PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[^/]+" first "${relpath}")
  if(relpath MATCHES "^[^/]+/ui/" AND NOT first STREQUAL "app")
    set(first ui)
  endif()
  if(NOT DEFINED floor_${first})
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} ${floor_${first}} PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(FILTER files EXCLUDE REGEX "^(tests|bench|fuzz|build[^/]*|\\.[^/]*)/")
# Files at the top of the tree (none today) would have no floor to check against.
list(FILTER files INCLUDE REGEX "/")

set(problems)
foreach(rel IN LISTS files)
  floor_of("${rel}" own)
  if(own STREQUAL "")
    string(REGEX MATCH "^[^/]+" first "${rel}")
    list(APPEND problems "${rel}: folder ${first}/ has no floor in cmake/CheckLayers.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(own LESS_EQUAL core_top AND line MATCHES "[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/)")
      list(APPEND problems "${rel}: a core file includes a Qt header (${line})")
    endif()
    if(line MATCHES "\"([a-z_]+/[^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      floor_of("${target}" theirs)
      if(NOT theirs STREQUAL "" AND theirs GREATER own)
        list(APPEND problems "${rel} (floor ${own}) includes ${target} (floor ${theirs})")
      endif()
    endif()
  endforeach()
  if(NOT rel MATCHES "^store/")
    file(STRINGS "${SOURCE_DIR}/${rel}" sql REGEX "SQLite::|SQLiteCpp|sqlite3\\.h|\\.sqlite\\(\\)")
    if(sql)
      list(APPEND problems "${rel}: only store/ may speak SQL")
    endif()
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The code leaves its floors:\n  ${text}")
endif()
