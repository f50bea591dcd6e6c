#include "updater/install_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "base/safe_name.h"
#include "updater/install_files.h"
#include "updater/install_journal.h"

namespace lark {

namespace fs = std::filesystem;
using install::Journal;
using install::JournalEntry;
using install::Quoted;

namespace {

struct Planned {
  std::string name;
  std::string content;
  mode_t mode = 0644;
  bool hadOld = false;
  std::string temporary;
  std::string kept;  // empty: no old file
};

std::string ParentOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string LeafOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string Beside(const std::string& name, const char* role) {
  const std::string parent = ParentOf(name);
  return (parent.empty() ? "" : parent + "/") + ".~" + LeafOf(name) + "." + role + "." + std::to_string(::getpid());
}

// ".~<name>.new.<pid>" or ".~<name>.old.<pid>": a temporary of some installation.
bool IsInstallTemporary(const std::string& leaf) {
  if (leaf.size() < 9 || leaf.compare(0, 2, ".~") != 0) return false;
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string::npos || dot + 1 == leaf.size() ||
      leaf.find_first_not_of("0123456789", dot + 1) != std::string::npos)
    return false;
  return dot >= 6 && (leaf.compare(dot - 4, 4, ".new") == 0 || leaf.compare(dot - 4, 4, ".old") == 0);
}

// Names the installer keeps for itself: temporaries and kept files (".~" parts) and the
// journal. A member of such a name could pass for one of them, or be taken for one.
bool IsInstallerName(const std::string& name) {
  if (name.compare(0, std::strlen(install::kJournalName), install::kJournalName) == 0) return true;
  for (std::size_t start = 0;;) {
    if (name.compare(start, 2, ".~") == 0) return true;
    const std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}

int LinkStatus(const fs::path& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0 ? 0 : errno; }

// Where every member goes, judged against the folder as it is now.
class Plan {
 public:
  Plan(const TZipFile& archive, const fs::path& folder) : folder_(folder) {
    for (int i = 0; i < archive.Count(); ++i) add(archive, i);
  }
  std::vector<Planned>& files() { return files_; }
  const std::vector<std::string>& newFolders() const { return newFolders_; }
  const std::set<std::string>& folders() const { return folders_; }

 private:
  void add(const TZipFile& archive, int index) {
    std::string name = archive.Name(index);
    const uint32_t mode = archive.UnixMode(index);
    if (archive.IsFolder(index)) {
      name.pop_back();
      if (!IsSafeMemberName(name) || IsInstallerName(name)) refuse(archive.Name(index));
      needFolder(name, archive.Name(index));
      return;
    }
    if (!IsSafeMemberName(name) || IsInstallerName(name)) refuse(name);
    if (S_ISLNK(mode))
      throw InstallError("The update member " + Quoted(name) + " is a symbolic link; the updater writes no links.");
    if (!names_.insert(name).second) throw InstallError("The update holds " + Quoted(name) + " twice.");
    if (folders_.count(name)) throw InUse(name);
    Planned p;
    p.name = name;
    p.content = archive.Content(index);
    p.mode = install::ModeForNewFile(mode);
    needFolder(ParentOf(name), name);
    struct stat st {};
    const int error = LinkStatus(folder_ / name, st);
    if (error == 0) {
      if (S_ISDIR(st.st_mode)) throw InUse(name);
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        throw InstallError("Cannot write " + Quoted(name) + ": something that is not a file is in the way.");
      p.hadOld = true;
      if (S_ISREG(st.st_mode)) p.mode = install::ModeKept(st.st_mode);
      p.kept = Beside(name, "old");
    } else if (error != ENOENT) {
      throw InstallError("Cannot write " + Quoted(name) + ": " + std::strerror(error));
    }
    p.temporary = Beside(name, "new");
    files_.push_back(std::move(p));
  }

  // Every folder on the way to `path` must be a real folder inside the program folder
  // or be made; a link among them would lead the write elsewhere.
  void needFolder(const std::string& path, const std::string& member) {
    if (path.empty()) return;
    std::size_t end = 0;
    while (end != std::string::npos) {
      end = path.find('/', end + 1);
      const std::string part = path.substr(0, end);
      if (folders_.count(part)) continue;
      if (names_.count(part))
        throw InstallError("Cannot write " + Quoted(member) + ": the update also writes a file " + Quoted(part) + ".");
      struct stat st {};
      const int error = LinkStatus(folder_ / part, st);
      if (error == ENOENT) {
        newFolders_.push_back(part);
      } else if (error != 0) {
        throw InstallError("Cannot write " + Quoted(member) + ": " + std::strerror(error));
      } else if (S_ISLNK(st.st_mode)) {
        throw InstallError("Cannot write " + Quoted(member) + ": " + Quoted(part) +
                           " is a link, and the update writes only inside the program folder.");
      } else if (!S_ISDIR(st.st_mode)) {
        throw InstallError("Cannot write " + Quoted(member) + ": a file is in the way of the folder " + Quoted(part) +
                           ".");
      }
      folders_.insert(part);
    }
  }

  [[noreturn]] static void refuse(const std::string& name) {
    throw InstallError("Refused unsafe file name " + Quoted(name) + " in the update.");
  }
  static InstallError InUse(const std::string& name) {
    return InstallError("Cannot write " + Quoted(name) + ": a folder of that name is in the way.");
  }

  fs::path folder_;
  std::vector<Planned> files_;
  std::vector<std::string> newFolders_;
  std::set<std::string> folders_;  // existing or to be made
  std::set<std::string> names_;    // files
};

// Temporaries left by runs that were killed before any journal named them (or by
// earlier versions of the updater), in the folders this installation writes to.
void RemoveStaleTemporaries(const fs::path& folder, const std::set<std::string>& folders) {
  std::vector<fs::path> where = {folder};
  for (const std::string& f : folders) where.push_back(folder / f);
  for (const fs::path& dir : where) {
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
      struct stat st {};
      if (IsInstallTemporary(it->path().filename().string()) && LinkStatus(it->path(), st) == 0 &&
          (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(it->path().c_str());
    }
  }
}

std::set<fs::path> FoldersOf(const fs::path& folder, const std::vector<JournalEntry>& entries) {
  std::set<fs::path> folders = {folder};
  for (const JournalEntry& e : entries) folders.insert((folder / e.target).parent_path());
  return folders;
}

// Folders that an undo removed have nothing left to sync.
void SyncAll(const std::set<fs::path>& folders) {
  std::error_code error;
  for (const fs::path& f : folders)
    if (fs::is_directory(fs::symlink_status(f, error))) install::SyncFolder(f);
}

// Removes what a journal's prepare phase made; the targets were never touched.
void Undo(const fs::path& folder, const Journal& journal) {
  for (const JournalEntry& e : journal.entries) {
    ::unlink((folder / e.temporary).c_str());
    if (!e.kept.empty()) ::unlink((folder / e.kept).c_str());
  }
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) ::rmdir((folder / *it).c_str());
  SyncAll(FoldersOf(folder, journal.entries));
  install::RemoveJournal(folder);
}

// Renames what is left over its targets: every temporary was written and synced before
// the commit.
void Finish(const fs::path& folder, const Journal& journal) {
  for (const JournalEntry& e : journal.entries) {
    struct stat st {};
    if (LinkStatus(folder / e.temporary, st) != 0) continue;  // renamed already
    if (std::rename((folder / e.temporary).c_str(), (folder / e.target).c_str()) != 0)
      throw InstallError("Cannot replace " + Quoted(e.target) + ": " + std::strerror(errno));
  }
  SyncAll(FoldersOf(folder, journal.entries));
  for (const JournalEntry& e : journal.entries)
    if (!e.kept.empty()) ::unlink((folder / e.kept).c_str());
  install::RemoveJournal(folder);
}

// Puts the installation back as it was after the commit: each kept old file under its
// name again (a no-op rename for one never replaced, both names being the same file),
// each new file that was renamed in removed. Done again after a kill, it ends the same.
void Revert(const fs::path& folder, Journal journal) {
  journal.state = Journal::State::Undo;
  install::WriteJournal(folder, journal);
  for (const JournalEntry& e : journal.entries) {
    struct stat st {};
    if (!e.kept.empty()) {
      if (LinkStatus(folder / e.kept, st) == 0 &&
          std::rename((folder / e.kept).c_str(), (folder / e.target).c_str()) != 0)
        throw InstallError("Cannot put back the old " + Quoted(e.target) + ": " + std::strerror(errno));
    } else if (LinkStatus(folder / e.temporary, st) != 0) {
      ::unlink((folder / e.target).c_str());
    }
  }
  Undo(folder, journal);
}

// A second name for the old file, so that it can be put back; a copy where the file
// system has no hard links.
void KeepOld(const fs::path& folder, const Planned& p) {
  const fs::path target = folder / p.name;
  const fs::path kept = folder / p.kept;
  if (::link(target.c_str(), kept.c_str()) == 0) return;
  const int error = errno;
  struct stat st {};
  if (LinkStatus(target, st) != 0 || !S_ISREG(st.st_mode))
    throw InstallError("Cannot keep the old " + Quoted(p.name) + ": " + std::strerror(error));
  std::error_code copyError;
  fs::copy_file(target, kept, copyError);
  if (copyError) throw InstallError("Cannot keep the old " + Quoted(p.name) + ": " + copyError.message());
}

}  // namespace

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name.back() == '/') return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Each part between slashes is judged alone: "lang/de.txt" is tested as "lang" and then
    // "de.txt".
    if (!IsSafeLeafName(part) || part.find(':') != std::string::npos) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

InstallLock::InstallLock(const fs::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw InstallError("Cannot open the program folder: " + std::string(std::strerror(errno)));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw InstallError("Another update is being installed in this program folder.");
    throw InstallError("Cannot lock the program folder: " + std::string(std::strerror(error)));
  }
}

InstallLock::~InstallLock() {
  if (fd_ >= 0) ::close(fd_);
}

InterruptedInstall FinishInterruptedInstallLocked(const fs::path& folder) {
  const std::optional<Journal> journal = install::ReadJournal(folder);
  InterruptedInstall found;
  if (!journal) return found;
  found.files = static_cast<int>(journal->entries.size());
  switch (journal->state) {
    case Journal::State::Commit:
      Finish(folder, *journal);
      found.outcome = InterruptedInstall::Outcome::Finished;
      break;
    case Journal::State::Undo:
      Revert(folder, *journal);
      found.outcome = InterruptedInstall::Outcome::Undone;
      break;
    case Journal::State::Prepare:
      Undo(folder, *journal);
      found.outcome = InterruptedInstall::Outcome::Undone;
      break;
  }
  return found;
}

InterruptedInstall FinishInterruptedInstall(const fs::path& folder) {
  InstallLock lock(folder);
  return FinishInterruptedInstallLocked(folder);
}

std::string DescribeInterruptedInstall(const InterruptedInstall& found) {
  switch (found.outcome) {
    case InterruptedInstall::Outcome::None: return {};
    case InterruptedInstall::Outcome::Finished:
      return "An update of Larkpage was interrupted while it replaced files. It has now been completed (" +
             std::to_string(found.files) + (found.files == 1 ? " file" : " files") +
             "). Please start Larkpage again to use the new version.";
    case InterruptedInstall::Outcome::Undone:
      return "An update of Larkpage was interrupted before it replaced any file. Nothing was changed; the update "
             "can be installed again with \"Check for Updates\".";
  }
  return {};
}

void InstallArchive(const TZipFile& archive, const fs::path& folder, const InstallProgress& progress) {
  InstallLock lock(folder);
  FinishInterruptedInstallLocked(folder);
  const int count = archive.Count();
  if (count == 0) throw InstallError("The update archive holds no files; nothing was installed.");
  // Judge every name and read every member before the first byte is written.
  Plan plan(archive, folder);
  RemoveStaleTemporaries(folder, plan.folders());

  Journal journal;
  journal.folders = plan.newFolders();
  for (const Planned& p : plan.files()) journal.entries.push_back({p.name, p.temporary, p.kept});
  install::WriteJournal(folder, journal);
  try {
    for (const std::string& f : plan.newFolders())
      if (::mkdir((folder / f).c_str(), 0755) != 0 && errno != EEXIST)
        throw InstallError("Cannot make the folder " + Quoted(f) + ": " + std::strerror(errno));
    int done = 0;
    for (const Planned& p : plan.files()) {
      install::WriteNewFile(folder / p.temporary, p.content, p.mode, p.name);
      if (p.hadOld) KeepOld(folder, p);
      if (progress) progress((done++ * 50 + 1) / count + 40);
    }
    SyncAll(FoldersOf(folder, journal.entries));
  } catch (...) {
    Undo(folder, journal);
    throw;
  }

  journal.state = Journal::State::Commit;
  install::WriteJournal(folder, journal);
  // From here on a kill is finished by the next run; a failure is undone now.
  try {
    for (const Planned& p : plan.files())
      if (std::rename((folder / p.temporary).c_str(), (folder / p.name).c_str()) != 0)
        throw InstallError("Cannot replace " + Quoted(p.name) + ": " + std::strerror(errno));
  } catch (const InstallError&) {
    Revert(folder, journal);
    throw;
  }
  Finish(folder, journal);
}

}  // namespace lark
