/*
 * Joins the five command groups into one table, built on first use and kept, and runs a command
 * line against it.
 */
#include "cli/full_commands.h"

namespace lark::cli {

const std::vector<CliCommand>& Commands() {
  static const std::vector<CliCommand> all =
      CommandTable({PublishCommands(), CheckServerCommands(), ExportCommands(), ImportCommands(),
                    ServeCommands()});
  return all;
}

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool colour) {
  return RunCli(Commands(), argv, out, err, colour);
}

}  // namespace lark::cli
