// wrenpost-cli: one job of the desktop program on a blog file, without a window.
#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_io.h"

namespace lark::cli {

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

struct CliContext {
  std::filesystem::path home;        // the program folder
  std::vector<std::string> args;     // the command's own arguments
  std::ostream& out;
  std::ostream& err;
  ConsoleLog& log;
  ConsoleStatus& status;
  ConsolePrompt& prompt;

  // Takes "--name VALUE" out of args; returns false when absent.
  bool takeOption(const std::string& name, std::string& value);
  // Takes "--name" out of args.
  bool takeFlag(const std::string& name);
  // Takes "--accept-host-key SHA256:..." out of args, for the prompt to trust that one
  // unknown SSH host key; false when the value is not such a fingerprint.
  bool takeAcceptedHostKey();
};

struct CliCommand {
  std::string name;
  std::string usage;
  std::function<int(CliContext&)> run;
  // Commands that only print (help) leave the program folder alone.
  bool usesProgramFolder = true;
};

// Every command; each job's file adds its own.
const std::vector<CliCommand>& Commands();
std::vector<CliCommand> BlogFileCommands();   // cmd_blog_file.cpp
std::vector<CliCommand> TemplateCommands();   // cmd_templates.cpp
std::vector<CliCommand> GenerateCommands();   // cmd_generate.cpp
std::vector<CliCommand> MarkCommands();       // cmd_marks.cpp
std::vector<CliCommand> PublishCommands();    // cmd_publish.cpp
std::vector<CliCommand> CheckServerCommands();  // cmd_check_server.cpp
std::vector<CliCommand> RecordCommands();     // cmd_records.cpp
std::vector<CliCommand> MaintenanceCommands();  // cmd_maintenance.cpp
std::vector<CliCommand> ExportCommands();     // cmd_export.cpp
std::vector<CliCommand> HelpCommands();       // cmd_help.cpp

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool colour);

}  // namespace lark::cli
