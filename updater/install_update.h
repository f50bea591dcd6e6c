// Installing an update archive over the program folder, all or nothing: every member is
// read and CRC-checked and every name judged before anything is written; the contents
// go to temporary names beside their targets and are renamed into place only when all
// are written. On any failure the old files stay as they were and the archive stays.
#pragma once
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "updater/zip_file.h"

namespace lark {

// Why the installation stopped, as a person can read it. Nothing was changed.
class InstallError : public std::runtime_error {
 public:
  explicit InstallError(const std::string& message) : std::runtime_error(message) {}
};

// True for a member name that stays below the folder it is unpacked into: relative,
// each part a plain name (no "..", no backslash, no drive letter, no control
// character), not ending in a slash.
bool IsSafeMemberName(const std::string& name);

// Called with the progress bar's value after each member is written (41 .. 90).
using InstallProgress = std::function<void(int percent)>;

// Installs every member of the archive below `folder`. The folders of member names must
// exist already; none is created. Throws InstallError (or the archive's ZipFileError,
// EZipFileCRCError) with nothing changed.
void InstallArchive(const TZipFile& archive, const std::filesystem::path& folder, const InstallProgress& progress);

}  // namespace lark
