# The program's help: resources/help/CONTENTS and one resources/help/topics/<Topic>.html
# per topic. The core gets them compiled in (the command line prints them); the desktop
# gets the same files as Qt resources ":/help/CONTENTS" and ":/help/<TOPIC>" (upper case).
set(LARK_HELP_DIR ${CMAKE_SOURCE_DIR}/resources/help)
file(GLOB LARK_HELP_TOPICS CONFIGURE_DEPENDS ${LARK_HELP_DIR}/topics/*.html)
list(SORT LARK_HELP_TOPICS)
set(LARK_HELP_CPP ${CMAKE_BINARY_DIR}/generated/help_data.cpp)

add_custom_command(
  OUTPUT ${LARK_HELP_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DCONTENTS=${LARK_HELP_DIR}/CONTENTS -DTOPICS_DIR=${LARK_HELP_DIR}/topics
          -DOUTPUT=${LARK_HELP_CPP} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedHelp.cmake
  DEPENDS ${LARK_HELP_DIR}/CONTENTS ${LARK_HELP_TOPICS} ${CMAKE_SOURCE_DIR}/cmake/EmbedHelp.cmake
  COMMENT "Embedding the help"
  VERBATIM)
target_sources(larkcore PRIVATE ${LARK_HELP_CPP})

# Written when CMake runs (a new topic file makes it run again), so that rcc sees every file.
set(LARK_HELP_QRC ${CMAKE_BINARY_DIR}/generated/help.qrc)
set(qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/help\">\n")
string(APPEND qrc "  <file alias=\"CONTENTS\">${LARK_HELP_DIR}/CONTENTS</file>\n")
foreach(path IN LISTS LARK_HELP_TOPICS)
  get_filename_component(stem "${path}" NAME_WE)
  string(TOUPPER "${stem}" name)
  string(APPEND qrc "  <file alias=\"${name}\">${path}</file>\n")
endforeach()
string(APPEND qrc "</qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${LARK_HELP_QRC} CONTENT "${qrc}" @ONLY)
