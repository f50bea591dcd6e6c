# Holds cmake/CheckLayers.cmake to its word: a small tree with one break of each rule
# must fail the check with each break named, and the same tree mended must pass.
set(tree "${WORK_DIR}/layer_tree")
file(REMOVE_RECURSE "${tree}")

function(write rel text)
  file(WRITE "${tree}/${rel}" "${text}\n")
endfunction()

function(run_check out_result out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK_SCRIPT}
                  RESULT_VARIABLE result ERROR_VARIABLE text OUTPUT_VARIABLE ignored)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# A sound tree: every include points down or sideways.
write(base/log.h "#include <string>")
write(store/blog_db.cpp "#include \"base/log.h\"\n#include <SQLiteCpp/Database.h>")
write(generator/html_gen.cpp "#include \"store/blog_db.h\"\n#include \"templates/expand.h\"")
write(publish/ftp.cpp "#include \"generator/html_gen.h\"")
write(editors/ui/entry_form.cpp "#include <QWidget>\n#include \"widgets/fonts.h\"")
write(app/ui/mainform.cpp "#include \"editors/ui/entry_form.h\"")
write(updater/main.cpp "#include <QApplication>\n#include \"widgets/guard.h\"")
write(tests/store/t.cpp "#include \"app/ui/mainform.h\"\nSQLite::Database db;")
run_check(result text)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a sound tree failed the check:\n${text}")
endif()

# One break of each kind.
set(cases
  "store/crc32.cpp|#include \"generator/html_gen.h\"|store/crc32.cpp (floor 2) includes generator/html_gen.h (floor 4)"
  "publish/site.cpp|#include <QString>|publish/site.cpp: a core file includes a Qt header"
  "export/book.cpp|static SQLite::Database *db|export/book.cpp: only store/ may speak SQL"
  "widgets/text.h|#include \"editors/ui/entry_form.h\"|widgets/text.h (floor 6) includes editors/ui/entry_form.h (floor 7)"
  "editors/ui/picker.cpp|#include \"app/ui/mainform.h\"|editors/ui/picker.cpp (floor 7) includes app/ui/mainform.h (floor 8)"
  "newfolder/a.cpp|#include \"base/log.h\"|newfolder/a.cpp: folder newfolder/ has no floor")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 rel)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  write("${rel}" "${line}")
  run_check(result text)
  file(REMOVE "${tree}/${rel}")
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with ${rel}: ${line}")
  endif()
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${expected}\"; it said:\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE "${tree}")
