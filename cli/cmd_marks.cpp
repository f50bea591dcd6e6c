// Commands: mark-all-new, mark-all-published.
#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> MarkCommands() { return {}; }

}  // namespace lark::cli
