// The few file operations the installer needs, each synced where a kill must not undo
// it: a new file written whole with its mode, a folder's entries made durable.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lark::install {

// Creates `path` (it must not exist, and no link is followed), writes `content`, sets
// exactly `mode` (no umask) and syncs it. Throws InstallError naming `shownName`.
void WriteNewFile(const std::filesystem::path& path, const std::string& content, mode_t mode,
                  const std::string& shownName);

// Makes the renames and creations inside `folder` durable. Errors are thrown.
void SyncFolder(const std::filesystem::path& folder);

// The name as error messages show it: quoted, control characters as '?'.
std::string Quoted(const std::string& name);

// The mode a new file of the installation gets from the mode the archive records:
// its permission bits without set-uid, set-gid, sticky or write for others; 0644 when
// the archive records none.
mode_t ModeForNewFile(uint32_t archiveMode);
// The mode a replaced file keeps: its permission bits, never set-uid or set-gid.
mode_t ModeKept(mode_t oldMode);

}  // namespace lark::install
