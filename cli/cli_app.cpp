/*
 * Turns a command line into one command's run and an exit code. CliMain sets up the process and
 * calls RunCli, which strips the program name and a leading --home, answers version and help
 * requests itself, and looks the command up by name in the list it is given. The command receives
 * a CliContext that refers to console objects living in RunCli, and can take its options out of
 * the context's args, leaving its plain arguments. An exception from the command becomes a message
 * and a failure code.
 */
#include "cli/cli_app.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "base/errors.h"
#include "base/heap_tuning.h"
#include "base/program_folder.h"
#include "base/program_version.h"
#include "store/sqlite_setup.h"
#include "templates/builtin_package.h"

namespace lark::cli {

// Only the first occurrence is taken. A name standing last, with no value after it, counts as
// absent and stays in args. With a, --out, b, c in args, taking --out sets value to b and leaves
// a, c.
bool CliContext::takeOption(const std::string& name, std::string& value) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end() || it + 1 == args.end()) return false;
  value = *(it + 1);
  args.erase(it, it + 2);
  return true;
}

bool CliContext::takeFlag(const std::string& name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

bool CliContext::takeAcceptedHostKey() {
  std::string hostKey;
  if (!takeOption("--accept-host-key", hostKey)) return true;
  // The prefix is 7 characters, so a size below 8 means nothing follows it.
  if (hostKey.rfind("SHA256:", 0) != 0 || hostKey.size() < 8) return false;
  prompt.setAcceptedHostKey(hostKey);
  return true;
}

// RunCli runs the first command whose name matches, so of two with the same name the one added
// earlier here wins.
std::vector<CliCommand> CommandTable(HeavyCommands heavy) {
  std::vector<CliCommand> list;
  for (auto* group : {BlogFileCommands, TemplateCommands, GenerateCommands, MarkCommands})
    for (auto& c : group()) list.push_back(c);
  for (auto& c : heavy.publish) list.push_back(c);
  for (auto& c : heavy.checkServer) list.push_back(c);
  for (auto* group : {RecordCommands, HistoryCommands, MaintenanceCommands})
    for (auto& c : group()) list.push_back(c);
  for (auto& c : heavy.exportBlog) list.push_back(c);
  for (auto& c : heavy.importBlog) list.push_back(c);
  for (auto& c : heavy.serve) list.push_back(c);
  for (auto& c : HelpCommands()) list.push_back(c);
  return list;
}

namespace {
void PrintUsage(const std::vector<CliCommand>& commands, std::ostream& err) {
  err << "usage: wrenpost-cli [--home DIR] COMMAND ARGS...\n"
      << "       wrenpost-cli --version\n";
  for (const CliCommand& c : commands) err << "  " << c.usage << '\n';
}
}  // namespace

int RunCli(const std::vector<CliCommand>& commands, const std::vector<std::string>& argv,
           std::ostream& out, std::ostream& err, bool colour) {
  std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  std::filesystem::path home;
  if (args.size() >= 2 && args[0] == "--home") {
    home = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "wrenpost-cli " << kProgramVersion << '\n';
    return kOk;
  }
  // A call without a command prints the same usage as a request for help, but ends with the usage
  // error code.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    PrintUsage(commands, err);
    return args.empty() ? kUsage : kOk;
  }
  std::string name = args[0];
  args.erase(args.begin());
  auto it = std::find_if(commands.begin(), commands.end(),
                         [&](const CliCommand& c) { return c.name == name; });
  if (it == commands.end()) {
    err << "wrenpost-cli: unknown command \"" << name << "\"\n";
    PrintUsage(commands, err);
    return kUsage;
  }
  // Reached only with a known command, so a mistyped one creates no folder.
  if (home.empty()) home = DefaultProgramFolder();
  if (it->usesProgramFolder) {
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    // The program folder always offers the default package and the shipped ones, as the
    // desktop program's does.
    EnsureDefaultTemplateFile(home);
    EnsureShippedTemplateFiles(home);
  }

  ConsoleLog log(out, colour);
  ConsoleStatus status(out);
  ConsolePrompt prompt(out);
  CliContext ctx{home, args, out, err, log, status, prompt, argv};
  try {
    int rc = it->run(ctx);
    if (rc == kUsage) err << "usage: wrenpost-cli [--home DIR] " << it->usage << '\n';
    // A command may return kOk although it logged something in red or showed an error; the caller
    // then still gets a failure. Other codes pass unchanged.
    if (rc == kOk && (log.sawRed() || prompt.sawError())) rc = kFailed;
    return rc;
  } catch (const std::exception& e) {
    err << "wrenpost-cli: " << e.what() << '\n';
    return kFailed;
  }
}

int CliMain(const std::vector<CliCommand>& commands, int argc, char** argv) {
  // Both setup calls come before RunCli, so they are done before a command starts its work.
  KeepFreedHeapForReuse();
  SetUpSqliteForThreads();
  std::vector<std::string> args(argv, argv + argc);
  return RunCli(commands, args, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}

}  // namespace lark::cli
