// Commands: template-check.
#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> TemplateCommands() { return {}; }

}  // namespace lark::cli
