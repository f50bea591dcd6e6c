// wrenpost: the desktop program.
#include <QApplication>

#include "base/heap_tuning.h"
#include "app/ui/program_run.h"

int main(int argc, char** argv) {
  lark::KeepFreedHeapForReuse();
  QApplication app(argc, argv);
  return lark::desk::RunProgram(app);
}
