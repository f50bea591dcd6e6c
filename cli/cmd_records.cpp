// Commands: add-picture, add-file.
#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> RecordCommands() { return {}; }

}  // namespace lark::cli
