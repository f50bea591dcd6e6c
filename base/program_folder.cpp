/*
 * Picks the folder the program writes to: its executable's own folder if that is writable and
 * unmarked, otherwise one under the user's data folder. DefaultProgramFolder feeds
 * ExecutableFolder's answer into ResolveProgramFolder.
 */
#include "base/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace lark {

namespace fs = std::filesystem;

fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Where the link cannot be read, the working directory stands in.
  if (ec) return fs::current_path();
  return exe.parent_path();
}

bool RunsFromPackage(const fs::path& executableFolder) {
  std::error_code ec;
  return !executableFolder.empty() && fs::exists(executableFolder / kPackageMarkerName, ec);
}

fs::path ResolveProgramFolder(const fs::path& executableFolder) {
  if (!executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0 &&
      !RunsFromPackage(executableFolder))
    return executableFolder;
  fs::path base;
  // A variable that is set but empty counts as unset, so base never becomes an empty path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = fs::temp_directory_path();
  }
  fs::path folder = base / "larkpage";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

fs::path DefaultProgramFolder() { return ResolveProgramFolder(ExecutableFolder()); }

}  // namespace lark
