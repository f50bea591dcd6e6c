// The commands wrenpost-cli hands over, as wrenpost-cli-full runs them (larkclifull).
#pragma once
#include <vector>

#include "cli/cli_app.h"

namespace lark::cli {

std::vector<CliCommand> PublishCommands();      // cmd_publish.cpp
std::vector<CliCommand> CheckServerCommands();  // cmd_check_server.cpp
std::vector<CliCommand> ExportCommands();       // cmd_export.cpp
std::vector<CliCommand> ImportCommands();       // cmd_import.cpp
std::vector<CliCommand> ServeCommands();        // cmd_serve.cpp

}  // namespace lark::cli
