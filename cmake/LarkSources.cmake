# Source discovery by folder convention: core files at a folder's root, window
# files in its ui/ sub-folder; widgets/ is desktop code through and through, so its
# files sit at its root.

function(lark_core_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  # The updater program's main and the release signing tool are programs of their own.
  list(FILTER result EXCLUDE REGEX "/updater/main\\.cpp$")
  list(FILTER result EXCLUDE REGEX "/update/sign_archive\\.cpp$")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(lark_ui_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    if(dir STREQUAL "widgets")
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/widgets/*.cpp ${CMAKE_SOURCE_DIR}/widgets/*.h)
      list(APPEND result ${found})
      continue()
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/ui/*.h)
    list(APPEND result ${found})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/ui/resources.qrc)
      list(APPEND result ${CMAKE_SOURCE_DIR}/${dir}/ui/resources.qrc)
    endif()
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/desktop.qrc)
    list(APPEND result ${CMAKE_SOURCE_DIR}/resources/desktop.qrc)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fails the build when a core source or header includes a Qt header. The core must
# stay usable by the command line and the tests without a window system.
function(lark_forbid_qt_in_core target)
  list(JOIN LARK_CORE_DIRS "," dirs)
  add_custom_target(${target}_no_qt
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCORE_DIRS=${dirs}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckNoQt.cmake
    COMMENT "Checking that the core includes no Qt header" VERBATIM)
  add_dependencies(${target} ${target}_no_qt)
endfunction()

# Fails the build when a program file outside store/ speaks to SQLite itself.
function(lark_keep_sql_in_store target)
  add_custom_target(${target}_sql_in_store
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckSqlInStore.cmake
    COMMENT "Checking that only store/ speaks SQL" VERBATIM)
  add_dependencies(${target} ${target}_sql_in_store)
endfunction()
