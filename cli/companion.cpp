#include "cli/companion.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "cli/due_look.h"

namespace lark::cli {

namespace fs = std::filesystem;

const CommandHead kPublishHead{
    "publish",
    "publish BLOG.zdb [--limit N] [--dry-run] [--allow-deletes N] [--new-destination] "
    "[--accept-host-key SHA256:...]"};
const CommandHead kPublishDueHead{
    "publish-due", "publish-due BLOG.zdb [--allow-deletes N] [--accept-host-key SHA256:...]"};
const CommandHead kCheckServerHead{
    "check-server", "check-server BLOG.zdb [--repair] [--accept-host-key SHA256:...]"};
const CommandHead kExportHead{"export", "export BLOG.zdb --type xml|xls|xlsx|markdown [--dir DIR]"};
const CommandHead kImportHead{
    "import", "import BLOG.zdb --from wxr|feed|markdown SOURCE [--media DIR] [--drafts]"};
const CommandHead kServeHead{"serve", "serve BLOG.zdb [--port N] [--bind ADDRESS] [--watch]"};

int HandOverToFull(CliContext& c, const std::string& command) {
  // The program file itself, not the name it was started by: a link to wrenpost-cli in
  // another folder still finds its companion in the install folder.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    c.err << "wrenpost-cli: cannot find the folder of this program to start " << kFullCliName
          << " from it: /proc/self/exe: " << ec.message() << '\n';
    return kFailed;
  }
  const fs::path full = self.parent_path() / kFullCliName;
  std::vector<char*> argv;
  for (const std::string& a : c.commandLine) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Nothing is printed before the hand-over, but what is buffered must not be lost to it.
  c.out.flush();
  c.err.flush();
  std::fflush(nullptr);
  ::execv(full.c_str(), argv.data());
  const int reason = errno;
  c.err << "wrenpost-cli: cannot start " << full.string() << ", which runs \"" << command
        << "\": " << std::strerror(reason) << '\n';
  return kFailed;
}

CliCommand HandedOverCommand(const CommandHead& head) {
  // The program folder is left to the program that runs the job.
  return {head.name, head.usage,
          [command = std::string(head.name)](CliContext& c) { return HandOverToFull(c, command); },
          false};
}

const std::vector<CliCommand>& LeanCommands() {
  static const std::vector<CliCommand> all = CommandTable({{HandedOverCommand(kPublishHead), LeanPublishDueCommand()},
                                                           {HandedOverCommand(kCheckServerHead)},
                                                           {HandedOverCommand(kExportHead)},
                                                           {HandedOverCommand(kImportHead)},
                                                           {HandedOverCommand(kServeHead)}});
  return all;
}

}  // namespace lark::cli
