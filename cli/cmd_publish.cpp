// Commands: publish.
#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> PublishCommands() { return {}; }

}  // namespace lark::cli
