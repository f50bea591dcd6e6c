// wrenpost-cli runs publish, check-server and export by replacing itself with
// wrenpost-cli-full, the same command line with every command, installed beside it. Only
// that program loads libcurl, libgsf and libxlsxwriter and what they bring (some fifty
// libraries), which every other run would otherwise pay for at its start.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_app.h"

namespace lark::cli {

inline constexpr char kFullCliName[] = "wrenpost-cli-full";

// Written once: the real commands and their stand-ins take name and usage from here.
extern const CommandHead kPublishHead;
extern const CommandHead kPublishDueHead;
extern const CommandHead kCheckServerHead;
extern const CommandHead kExportHead;
extern const CommandHead kImportHead;
extern const CommandHead kServeHead;

// A stand-in whose run starts wrenpost-cli-full with this process's command line as it
// came, so that output and exit status are that program's. Returns only when it cannot
// be started, after printing why.
CliCommand HandedOverCommand(const CommandHead& head);
// The same for a command that has looked first: replaces this process with
// wrenpost-cli-full on the command line as it came.
int HandOverToFull(CliContext& c, const std::string& command);

// wrenpost-cli's commands: the heavy ones handed over.
const std::vector<CliCommand>& LeanCommands();

}  // namespace lark::cli
