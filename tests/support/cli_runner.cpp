/*
 * Puts the program name and --home folder ahead of the caller's arguments, then returns the exit
 * code and both streams.
 */
#include "tests/support/cli_runner.h"

#include <sstream>

#include "cli/cli_app.h"

namespace lark::test {

CliResult RunCliIn(const std::filesystem::path& home, std::vector<std::string> args) {
  args.insert(args.begin(), {"wrenpost-cli", "--home", home.string()});
  std::ostringstream out, err;
  int rc = cli::RunCli(args, out, err, false);
  return {rc, out.str(), err.str()};
}

}  // namespace lark::test
