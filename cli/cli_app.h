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
  // The whole command line as the program was started with it, program name first.
  const std::vector<std::string>& commandLine;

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

// A command's name and usage line, for the commands both command-line programs list.
struct CommandHead {
  const char* name;
  const char* usage;
};

std::vector<CliCommand> BlogFileCommands();   // cmd_blog_file.cpp
std::vector<CliCommand> TemplateCommands();   // cmd_templates.cpp
std::vector<CliCommand> GenerateCommands();   // cmd_generate.cpp
std::vector<CliCommand> MarkCommands();       // cmd_marks.cpp
std::vector<CliCommand> RecordCommands();     // cmd_records.cpp
std::vector<CliCommand> MaintenanceCommands();  // cmd_maintenance.cpp
std::vector<CliCommand> HelpCommands();       // cmd_help.cpp
std::vector<CliCommand> HistoryCommands();    // cmd_history.cpp

// The commands whose jobs need libcurl, libgsf or libxlsxwriter: run in this process by
// wrenpost-cli-full, handed over to it by wrenpost-cli (cli/companion.h).
struct HeavyCommands {
  std::vector<CliCommand> publish;
  std::vector<CliCommand> checkServer;
  std::vector<CliCommand> exportBlog;
  std::vector<CliCommand> importBlog;
  std::vector<CliCommand> serve;
};
// Every command in the order the usage lists them.
std::vector<CliCommand> CommandTable(HeavyCommands heavy);

// Runs one command line with the given commands.
int RunCli(const std::vector<CliCommand>& commands, const std::vector<std::string>& argv,
           std::ostream& out, std::ostream& err, bool colour);
// The programs' main: the process set up for a generation run, then RunCli on the
// standard streams.
int CliMain(const std::vector<CliCommand>& commands, int argc, char** argv);

// Every command run in this process, and RunCli with them: wrenpost-cli-full's and the
// tests' (cli/full_commands.cpp, in larkclifull).
const std::vector<CliCommand>& Commands();
int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err,
           bool colour);

}  // namespace lark::cli
