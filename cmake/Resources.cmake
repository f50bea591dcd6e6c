# Resources carried by the programs. The built-in template package (TEMPLATE0) is
# compiled into the core from resources/default.tem, and the same file is placed
# beside the programs as "@default.tem".
set(LARK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(LARK_DEFAULT_TEM ${CMAKE_SOURCE_DIR}/resources/default.tem)


lark_embed_file(larkcore ${LARK_DEFAULT_TEM} ${LARK_GENERATED_DIR}/template0.cpp BuiltInTemplateData
                "the built-in template package")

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
lark_embed_file(larkcore ${LARK_LUNR_JS} ${LARK_GENERATED_DIR}/lunr_js.cpp LunrScriptData "lunr.js")

# The template packages shipped beside the built-in one, compiled into the core too and
# written into a program folder that lacks them (templates/builtin_package.h).
lark_embed_file(larkcore ${CMAKE_SOURCE_DIR}/resources/journal.tem ${LARK_GENERATED_DIR}/journal_tem.cpp
                JournalTemplateData "the Journal template package")
lark_embed_file(larkcore ${CMAKE_SOURCE_DIR}/resources/magazine.tem ${LARK_GENERATED_DIR}/magazine_tem.cpp
                MagazineTemplateData "the Magazine template package")
