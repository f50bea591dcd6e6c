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

# Fails the build when a file leaves its floor: an include of a higher floor, a Qt
# header in the core, SQL outside store/ (cmake/CheckLayers.cmake holds the floors).
function(lark_check_layers target)
  add_custom_target(${target}_layers
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that every file keeps to its floor" VERBATIM)
  add_dependencies(${target} ${target}_layers)
endfunction()

# Compiles a file into `target` as the bytes FUNCTION() returns (cmake/EmbedFile.cmake):
# the template packages and lunr.js, in the full build and in the fuzz build alike.
function(lark_embed_file target input output function comment)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
            -DFUNCTION=${function} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
