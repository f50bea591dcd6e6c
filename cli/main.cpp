#include <unistd.h>

#include <iostream>

#include "base/heap_tuning.h"
#include "store/sqlite_setup.h"
#include "cli/cli_app.h"

int main(int argc, char** argv) {
  lark::KeepFreedHeapForReuse();
  lark::SetUpSqliteForThreads();
  std::vector<std::string> args(argv, argv + argc);
  return lark::cli::RunCli(args, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
