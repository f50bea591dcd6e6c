// wrenpost: the desktop program.
#include <QApplication>

#include "app/ui/program_run.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return lark::desk::RunProgram(app);
}
