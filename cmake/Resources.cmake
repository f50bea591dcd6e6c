# Resources carried by the programs. The built-in template package (TEMPLATE0) is
# compiled into the core from resources/default.tem, and the same file is placed
# beside the programs as "@default.tem".
set(LARK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(LARK_DEFAULT_TEM ${CMAKE_SOURCE_DIR}/resources/default.tem)
set(LARK_TEMPLATE0_CPP ${LARK_GENERATED_DIR}/template0.cpp)

add_custom_command(
  OUTPUT ${LARK_TEMPLATE0_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LARK_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LARK_DEFAULT_TEM} -DOUTPUT=${LARK_TEMPLATE0_CPP}
          -DFUNCTION=BuiltInTemplateData -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${LARK_DEFAULT_TEM} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Embedding the built-in template package"
  VERBATIM)
target_sources(larkcore PRIVATE ${LARK_TEMPLATE0_CPP})

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/bin/@default.tem
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND ${CMAKE_COMMAND} -E copy ${LARK_DEFAULT_TEM} ${CMAKE_BINARY_DIR}/bin/@default.tem
  DEPENDS ${LARK_DEFAULT_TEM}
  COMMENT "Placing @default.tem beside the programs"
  VERBATIM)
add_custom_target(lark_default_template ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/@default.tem)
add_dependencies(larkcore lark_default_template)

# lunr.js, the search of the sites that ask for one, from Debian's libjs-lunr: compiled
# into the core as it is installed, never copied into the sources.
set(LARK_LUNR_JS /usr/share/javascript/lunr/lunr.min.js)
if(NOT EXISTS ${LARK_LUNR_JS})
  message(FATAL_ERROR "${LARK_LUNR_JS} is missing: install libjs-lunr (scripts/packages.sh)")
endif()
set(LARK_LUNR_CPP ${LARK_GENERATED_DIR}/lunr_js.cpp)
add_custom_command(
  OUTPUT ${LARK_LUNR_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LARK_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LARK_LUNR_JS} -DOUTPUT=${LARK_LUNR_CPP}
          -DFUNCTION=LunrScriptData -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${LARK_LUNR_JS} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Embedding lunr.js"
  VERBATIM)
target_sources(larkcore PRIVATE ${LARK_LUNR_CPP})

# The template packages shipped beside the built-in one, compiled into the core too and
# written into a program folder that lacks them (templates/builtin_package.h).
set(LARK_JOURNAL_TEM ${CMAKE_SOURCE_DIR}/resources/journal.tem)
set(LARK_JOURNAL_CPP ${LARK_GENERATED_DIR}/journal_tem.cpp)
add_custom_command(
  OUTPUT ${LARK_JOURNAL_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LARK_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LARK_JOURNAL_TEM} -DOUTPUT=${LARK_JOURNAL_CPP}
          -DFUNCTION=JournalTemplateData -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${LARK_JOURNAL_TEM} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Embedding the Journal template package"
  VERBATIM)
target_sources(larkcore PRIVATE ${LARK_JOURNAL_CPP})
set(LARK_MAGAZINE_TEM ${CMAKE_SOURCE_DIR}/resources/magazine.tem)
set(LARK_MAGAZINE_CPP ${LARK_GENERATED_DIR}/magazine_tem.cpp)
add_custom_command(
  OUTPUT ${LARK_MAGAZINE_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LARK_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LARK_MAGAZINE_TEM} -DOUTPUT=${LARK_MAGAZINE_CPP}
          -DFUNCTION=MagazineTemplateData -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${LARK_MAGAZINE_TEM} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Embedding the Magazine template package"
  VERBATIM)
target_sources(larkcore PRIVATE ${LARK_MAGAZINE_CPP})
