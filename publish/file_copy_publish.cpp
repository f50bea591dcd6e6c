// Publishing by file copy: the page-table walk with a destination folder in place of
// the FTP server.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "publish/destination.h"
#include "publish/ftp_blog.h"
#include "publish/publish_preview.h"
#include "base/text.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Beside the target while a copy is under way; renamed over the target when whole.
constexpr std::string_view kCopySuffix = ".lark-tmp";

// What a run that was killed can leave in the destination: a copy under way, or the
// validation file ("~~~" + 14 digits + ".$$$", or its own temporary). No one else
// makes these names, and no row names them.
bool IsLeftoverTemporary(const std::string& name) {
  if (name.ends_with(kCopySuffix)) return true;
  const std::string_view head = "~~~", tail = ".$$$";
  if (name.size() != head.size() + 14 + tail.size() || !name.starts_with(head) ||
      !name.ends_with(tail))
    return false;
  return std::all_of(name.begin() + head.size(), name.end() - tail.size(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void RemoveLeftoverTemporaries(const fs::path& folder, Log& log) {
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_directory(typeEc) && IsLeftoverTemporary(it->path().filename().string()))
      leftovers.push_back(it->path());
  }
  for (const fs::path& file : leftovers) {
    log.plain("...Removing leftover temporary file  - " + file.string());
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
      log.red("..." + file.filename().string() + " not deleted.");
  }
}

// The line under a failure's own line: what was done to which file, and the system's
// reason, in the words the copy's own errors use.
std::string ReasonLine(const std::string& what, const std::string& file,
                       const std::string& reason) {
  return "Cannot " + what + " " + file + ": " + reason;
}

[[noreturn]] void Fail(const fs::path& file, const std::string& what, int err) {
  throw LarkError(ReasonLine(what, file.string(), std::strerror(err)));
}

}  // namespace

// Streams the source into a temporary name beside the target and renames it over the
// target, so the destination never holds half a file, whatever stops the copy.
void CopyFileWhole(const fs::path& source, const fs::path& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) Fail(source, "read", errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) Fail(source, "read", errno);
  if (!S_ISREG(st.st_mode)) Fail(source, "read", EISDIR);

  fs::path temp = target;
  temp += kCopySuffix;
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) Fail(target, "write", errno);
  auto abandon = [&](const fs::path& file, const std::string& what, int err) {
    ::close(out.release());
    ::unlink(temp.c_str());
    Fail(file, what, err);
  };
  // The kernel copies the bytes itself where both files' file systems let it (one call
  // for a page in place of a read, a write and a read that finds the end); elsewhere the
  // bytes pass through this buffer. The size is the one the open file had: the
  // generator replaces an output file by renaming a whole new one over it, so the file
  // open here does not change.
  // A file system that refused it once (another one's files: EXDEV) is not asked again
  // for every page.
  static std::atomic<dev_t> refusedFrom{static_cast<dev_t>(-1)};
  off_t left = st.st_size;
  while (left > 0 && refusedFrom.load(std::memory_order_relaxed) != st.st_dev) {
    const ssize_t n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr,
                                        static_cast<std::size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
      abandon(target, "write", errno);
    if (n < 0) refusedFrom.store(st.st_dev, std::memory_order_relaxed);
    break;  // refused, or the file ended early: the rest by reading
  }
  char buffer[1 << 16];
  for (bool whole = st.st_size > 0 && left == 0; !whole;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(source, "read", errno);
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out.get(), buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        abandon(target, "write", errno);
      }
      done += w;
    }
  }
  if (::close(out.release()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    Fail(target, "write", err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    Fail(target, "write", err);
  }
}

PublishSummary PublishByFileCopy(BlogDb& blog, const fs::path& sourceFolder, int limit,
                                 JobContext& job) {
  Log& log = job.log;
  PublishSummary summary;
  std::string destination = TrimSpaces(blog.options().FileCopyDestination);
  if (destination.size() <= 1) {
    log.red(
        "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FILE COPY "
        "information before trying to upload.");
    return summary;
  }
  if (destination.back() != '/') destination += '/';
  log.plain("Publishing using File Copy - Destination is " + destination);
  const DestinationChoice place = ChooseDestination(blog, job.prompt, log);
  if (place == DestinationChoice::Stop) return summary;
  PublishPlan plan = PlanBlogRun(blog, limit, place == DestinationChoice::New);
  HoldBackDeletions(plan, "the destination folder", job.prompt, log);

  std::error_code ec;
  fs::create_directories(destination, ec);
  if (!ec && !fs::is_directory(destination, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    log.red("*** Unable to create destination directory.");
    log.red(ReasonLine("create", destination, ec.message()));
    return summary;
  }

  const fs::path folder = destination;
  const std::string probe = destination + "~~~" + job.clock.now().toCompact() + ".$$$";
  log.plain("Validating File Copy Destination...");
  log.plain("...Publishing temporary file  - " + probe);
  if (Exists(probe)) fs::remove(probe, ec);
  try {
    WriteFileAtomically(probe, probe);
  } catch (const LarkError& e) {
    log.red("*** Unable to write to destination directory.");
    log.red(e.what());
    return summary;
  }
  log.plain("...Removing temporary file  - " + probe);
  fs::remove(probe, ec);
  log.plain("Validation complete.");
  RemoveLeftoverTemporaries(folder, log);
  log.plain("File Copy started.");

  PageActions actions;
  actions.destinationWords = "the destination folder";
  actions.destination = BlogDestination(blog.options());
  actions.send = [&](const PageRow& row) {
    log.plain("...Copying " + row.key);
    fs::path target = folder / row.key;
    // The rename over the target succeeded when this returns: the file is there whole.
    try {
      CopyFileWhole(sourceFolder / row.key, target);
    } catch (const LarkError& e) {
      log.red("..." + row.key + " copy failed.");
      log.red(e.what());
      return false;
    }
    return true;
  };
  std::string deleteReason;  // of the deletion that failed, for its second line
  actions.remove = [&](const PageRow& row) {
    log.plain("...Deleting " + row.key);
    fs::path target = folder / row.key;
    std::error_code removeError;
    if (Exists(target)) fs::remove(target, removeError);
    if (!Exists(target)) return true;
    deleteReason = ReasonLine("delete", target.string(),
                              removeError ? removeError.message() : "the file is still there");
    return false;
  };
  actions.reportNotDeleted = [&](const PageRow& row) {
    log.plain("..." + row.key + " not deleted.");
    log.red(deleteReason);
  };
  WalkPages(blog, plan, log, job.cancel, actions, summary, job.progress);
  WriteClosingLines(log, summary, "File Copy");
  return summary;
}

}  // namespace lark
