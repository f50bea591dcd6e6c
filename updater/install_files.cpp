/*
 * Writes files and syncs folders through POSIX calls, turning each failure into an InstallError
 * with the system's reason. Syncing a new file does not by itself make its folder entry durable,
 * so SyncFolder must follow once the names are final.
 */
#include "updater/install_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/safe_name.h"
#include "updater/install_update.h"

namespace lark::install {

std::string Quoted(const std::string& name) { return "\"" + PrintableName(name) + "\""; }

mode_t ModeForNewFile(uint32_t archiveMode) {
  const mode_t permissions = archiveMode & 0777;
  if (permissions == 0) return 0644;
  // Recorded 0666 becomes 0664.
  return permissions & ~static_cast<mode_t>(S_IWOTH);
}

mode_t ModeKept(mode_t oldMode) { return oldMode & 0777; }

void WriteNewFile(const std::filesystem::path& path, const std::string& content, mode_t mode,
                  const std::string& shownName) {
  // Mode 0600 keeps other users out until the content is complete; O_EXCL makes an existing name
  // an error.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw InstallError("Cannot write " + Quoted(shownName) + ": " + std::strerror(errno));
  std::size_t done = 0;
  int error = 0;
  while (done < content.size()) {
    // One write may take only part of the content, so the loop resumes at done.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  // A close error counts too, but never hides an earlier one.
  if (::close(fd) != 0 && !error) error = errno;
  if (error) {
    ::unlink(path.c_str());
    throw InstallError("Cannot write " + Quoted(shownName) + ": " + std::strerror(error));
  }
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw InstallError("Cannot open the folder " + Quoted(folder.string()) + ": " + std::strerror(errno));
  const int result = ::fsync(fd);
  // Saved now because close may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0)
    throw InstallError("Cannot sync the folder " + Quoted(folder.string()) + ": " + std::strerror(error));
}

}  // namespace lark::install
