// Commands: generate, mark-all-new, mark-all-published.
#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> GenerateCommands() { return {}; }

}  // namespace lark::cli
