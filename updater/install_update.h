// Installing an update archive over the program folder, all or nothing, also across a
// kill: every member is read and CRC-checked and every name judged before anything is
// written; a journal (install_journal.h) is written before the first change; the new
// contents go to temporary names beside their targets, with the mode each file keeps
// or gets, and are renamed into place one by one only when all are written. Every name
// holds its old or its new file at every moment. The next installation, or the main
// program at its start, finishes or undoes a run that was killed.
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

// Holds the program folder for one installation at a time (an advisory lock on the
// folder itself, let go when the process ends however it ends). Throws InstallError
// when another process holds it.
class InstallLock {
 public:
  explicit InstallLock(const std::filesystem::path& folder);
  ~InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

 private:
  int fd_ = -1;
};

// What was found of an installation that was killed.
struct InterruptedInstall {
  enum class Outcome { None, Finished, Undone };
  Outcome outcome = Outcome::None;
  int files = 0;  // the files the installation was replacing or adding
};

// Finishes (after its commit) or undoes (before it) an installation that was killed in
// `folder`, holding the folder's lock. Throws InstallError when another process holds
// it or the journal cannot be used.
InterruptedInstall FinishInterruptedInstall(const std::filesystem::path& folder);
// The same for a caller that already holds the lock.
InterruptedInstall FinishInterruptedInstallLocked(const std::filesystem::path& folder);

// What the main program says at its start about what FinishInterruptedInstall did;
// empty when it found nothing.
std::string DescribeInterruptedInstall(const InterruptedInstall& found);

// Installs every member of the archive below `folder`: files in archive order, folder
// entries as folders; missing folders of member names are made. An archive without
// members is refused. Throws InstallError (or the archive's ZipFileError,
// EZipFileCRCError) with nothing changed.
void InstallArchive(const TZipFile& archive, const std::filesystem::path& folder, const InstallProgress& progress);

}  // namespace lark
