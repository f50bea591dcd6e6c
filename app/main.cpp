// wrenpost: the desktop program.
#include <QApplication>

#include "base/heap_tuning.h"
#include "store/sqlite_setup.h"
#include "app/ui/program_run.h"

int main(int argc, char** argv) {
  // First of all: a session that ends while the program starts must still find a
  // program that closes cleanly and writes its settings.
  lark::desk::CatchTerminationSignals();
  lark::KeepFreedHeapForReuse();
  lark::SetUpSqliteForThreads();
  QApplication app(argc, argv);
  return lark::desk::RunProgram(app);
}
