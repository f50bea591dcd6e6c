/*
 * Replaces program files from an archive in three passes over one plan: check and load all
 * members, write their contents to temporary files, then swap these in by renaming. Each plan
 * entry records how far its file has got, and when one of the last two passes throws, Undo follows
 * those flags backwards before the exception goes on. The old files are deleted only after the
 * whole swap has succeeded.
 */
#include "updater/install_update.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "base/safe_name.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// While `written` is set the new content sits under `temporary`; `replaced` means it has moved to
// `target`. The swap turns the first flag into the second, and Undo chooses its action by them.
struct Planned {
  std::string name;
  std::string content;
  fs::path target;
  fs::path temporary;
  fs::path kept;        // the old file while the new one is renamed in
  bool hadOld = false;
  bool written = false;
  bool replaced = false;
};

std::string Quoted(const std::string& name) { return "\"" + PrintableName(name) + "\""; }

void WriteNew(const fs::path& path, const std::string& content, const std::string& name) {
  // O_EXCL makes the call fail if the name exists, even as a symbolic link, so nothing already
  // there is overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw InstallError("Cannot write " + Quoted(name) + ": " + std::strerror(errno));
  std::size_t done = 0;
  int error = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The content is flushed before any rename can put it under the real name. An error from write
  // stays the one reported, even if close fails too.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (error) throw InstallError("Cannot write " + Quoted(name) + ": " + std::strerror(error));
}

// A name beside the target that no member can have (members never start with ".~").
fs::path Beside(const fs::path& target, const char* role) {
  // Staying in the target's folder lets a plain rename do the swap without copying. For
  // "lang/de.txt" in process 42 the new file is "lang/.~de.txt.new.42".
  return target.parent_path() / (".~" + target.filename().string() + "." + role + "." + std::to_string(::getpid()));
}

// Puts back every old file already moved aside and removes every temporary.
void Undo(std::vector<Planned>& plan) {
  std::error_code ignored;
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
    if (it->replaced) {
      if (it->hadOld)
        fs::rename(it->kept, it->target, ignored);
      else
        fs::remove(it->target, ignored);
    } else if (it->hadOld && fs::exists(it->kept, ignored) && !fs::exists(it->target, ignored)) {
      // Reached when the old file was moved aside but the new one did not take its place, so the
      // target name is vacant.
      fs::rename(it->kept, it->target, ignored);
    }
    if (it->written) fs::remove(it->temporary, ignored);
  }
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

void InstallArchive(const TZipFile& archive, const fs::path& folder, const InstallProgress& progress) {
  const int count = archive.Count();
  std::vector<Planned> plan;
  std::set<std::string> seen;
  // Judge every name and read every member before the first byte is written.
  for (int i = 0; i < count; ++i) {
    Planned p;
    p.name = archive.Name(i);
    if (!IsSafeMemberName(p.name)) throw InstallError("Refused unsafe file name " + Quoted(p.name) + " in the update.");
    // Two members of one name would also share their temporary and kept names.
    if (!seen.insert(p.name).second) throw InstallError("The update holds " + Quoted(p.name) + " twice.");
    p.content = archive.Content(i);
    p.target = folder / p.name;
    std::error_code error;
    if (!fs::is_directory(p.target.parent_path(), error))
      throw InstallError("Cannot write " + Quoted(p.name) + ": its folder does not exist.");
    if (fs::is_directory(fs::symlink_status(p.target, error)))
      throw InstallError("Cannot write " + Quoted(p.name) + ": a folder of that name is in the way.");
    // symlink_status looks at the link itself, so a link whose destination is gone still counts as
    // an old file and is moved aside.
    p.hadOld = fs::exists(fs::symlink_status(p.target, error));
    p.temporary = Beside(p.target, "new");
    p.kept = Beside(p.target, "old");
    plan.push_back(std::move(p));
  }
  try {
    for (int i = 0; i < count; ++i) {
      Planned& p = plan[static_cast<std::size_t>(i)];
      WriteNew(p.temporary, p.content, p.name);
      p.written = true;
      // With four members the integer division reports 40, 52, 65 and 77.
      if (progress) progress((i * 50 + 1) / count + 40);
    }
    for (Planned& p : plan) {
      if (p.hadOld && std::rename(p.target.c_str(), p.kept.c_str()) != 0)
        throw InstallError("Cannot replace " + Quoted(p.name) + ": " + std::strerror(errno));
      if (std::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
        const int error = errno;
        throw InstallError("Cannot replace " + Quoted(p.name) + ": " + std::strerror(error));
      }
      p.replaced = true;
      // The temporary name no longer exists after the rename, so Undo has nothing to remove there.
      p.written = false;
    }
  } catch (...) {
    Undo(plan);
    throw;
  }
  // The new files are all in place by now, so a kept file that cannot be deleted does not fail the
  // installation.
  std::error_code ignored;
  for (Planned& p : plan)
    if (p.hadOld) fs::remove(p.kept, ignored);
}

}  // namespace lark
