/*
 * Creates a file beside the one it is to replace, holds it under a lock while it is filled, then
 * gives it the model's owner and mode and renames it into place. Names and locks serve cleanup
 * together: a leftover is first picked by the shape of its name, then unlinked only if its lock
 * can be taken. The calls go in the order construct, fill through path(), replace(); an object
 * destroyed before the rename removes its file and journal.
 */
#include "store/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::string Prefix(const fs::path& place) { return "." + place.filename().string() + "."; }

// Eight characters, the same 8 that RemoveLeftoverReplacements cuts off; change them together.
constexpr const char* kJournal = "-journal";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "<prefix><purpose>-XXXXXX": a purpose of letters, then six characters of mkstemp.
bool IsReplacementName(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  // The dash plus six characters makes 7: "repair-a1B2c3" has its dash at 6 and a length of 13.
  // With "-journal" added the length is 21, so a journal never passes as a replacement file.
  if (dash == std::string::npos || dash == 0 || rest.size() != dash + 7) return false;
  for (size_t i = 0; i < dash; ++i)
    if (rest[i] < 'a' || rest[i] > 'z') return false;
  return true;
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

ReplacementFile::ReplacementFile(const fs::path& place, const std::string& purpose) {
  std::string pattern = (place.parent_path() / (Prefix(place) + purpose + "-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemp writes the chosen characters into the buffer. O_CLOEXEC keeps a child program from
  // inheriting the descriptor, which would hold the lock after this run ends.
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw LarkError("Cannot create a file in " + place.parent_path().string() + ": " + Reason());
  path_ = name.data();
  // A constructor that throws gets no destructor call, so this branch removes and closes the file
  // itself.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const std::string why = Reason();
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    throw LarkError("Cannot lock " + path_.string() + ": " + why);
  }
}

ReplacementFile::~ReplacementFile() {
  if (!placed_) {
    ::unlink(path_.c_str());
    ::unlink((path_.string() + kJournal).c_str());
  }
  if (fd_ >= 0) ::close(fd_);
}

void ReplacementFile::replace(const fs::path& place, const fs::path& model) {
  struct stat like {};
  if (::stat(model.c_str(), &like) != 0) throw LarkError("Cannot read " + model.string() + ": " + Reason());
  // Whoever could read or write the file before can do so after, and nobody else.
  if (::fchown(fd_, like.st_uid, like.st_gid) != 0) {
    struct stat mine {};
    if (::fstat(fd_, &mine) != 0 || mine.st_uid != like.st_uid || mine.st_gid != like.st_gid)
      throw LarkError("Cannot give " + path_.string() + " the owner of " + model.string() + ": " + Reason());
  }
  // The mode comes after the owner because changing the owner can clear the set-user and set-group
  // bits.
  if (::fchmod(fd_, like.st_mode & 07777) != 0)
    throw LarkError("Cannot give " + path_.string() + " the mode of " + model.string() + ": " + Reason());
  // The contents must reach the disk before the rename, or a power cut could leave the blog's name
  // on an incomplete file.
  if (::fsync(fd_) != 0) throw LarkError("Cannot write " + path_.string() + " to the disk: " + Reason());
  if (::rename(path_.c_str(), place.c_str()) != 0)
    throw LarkError("Cannot rename " + path_.string() + " to " + place.string() + ": " + Reason());
  placed_ = true;
  // The new contents are in place either way; a folder that cannot be synced only
  // leaves the rename to the system's own schedule.
  try {
    SyncFolder(place.parent_path());
  } catch (const LarkError&) {
  }
}

void RemoveLeftoverReplacements(const fs::path& place) {
  const std::string prefix = Prefix(place);
  std::error_code ec;
  // Journals wait until the walk is over, because their files may be met later in the same walk
  // and removed there.
  std::vector<fs::path> journals;
  for (fs::directory_iterator it(place.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (EndsWith(name, kJournal) && IsReplacementName(name.substr(0, name.size() - 8), prefix)) {
      journals.push_back(it->path());
      continue;
    }
    if (!IsReplacementName(name, prefix)) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A run still at work holds its file; only a file nobody holds is a leftover.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
  for (const fs::path& journal : journals) {
    const std::string file = journal.string().substr(0, journal.string().size() - 8);
    if (!fs::exists(file, ec)) ::unlink(journal.c_str());
  }
}

void RefuseReadOnlyBlog(const fs::path& blogFile) {
  struct stat st {};
  if (::stat(blogFile.c_str(), &st) != 0) throw LarkError("Cannot read " + blogFile.string() + ": " + Reason());
  // The mode is tested as well because access() lets root write even a file of mode 0444.
  if ((st.st_mode & 0222) == 0 || ::access(blogFile.c_str(), W_OK) != 0)
    throw LarkError("The blog file " + blogFile.string() +
                    " is read-only. Larkpage does not replace it; make it writable first.");
  // A rename changes the folder's entries, so it needs write permission there too.
  if (::access(blogFile.parent_path().c_str(), W_OK) != 0)
    throw LarkError("The folder " + blogFile.parent_path().string() +
                    " of the blog file is read-only, so the blog file cannot be replaced.");
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw LarkError("Cannot open " + folder.string() + ": " + Reason());
  const int rc = ::fsync(fd);
  const std::string why = rc != 0 ? Reason() : std::string();
  ::close(fd);
  if (rc != 0) throw LarkError("Cannot write the folder " + folder.string() + " to the disk: " + why);
}

}  // namespace lark
