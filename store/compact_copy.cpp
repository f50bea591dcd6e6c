#include "store/compact_copy.h"

#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCompacting = "Compacting Blog File ";

// SQLite gives no percent for VACUUM INTO. The copy grows towards the pages in use of
// the source, so the size written so far against that total gives one; it stays below
// 100 until the copy is whole, because the last pages reach the file at commit.
struct CopyProgress {
  const fs::path* target;
  uintmax_t expectedBytes;
  Status* status;
  const std::atomic<bool>* stop;
  int shown = -1;

  void report(int percent) {
    if (percent == shown) return;
    shown = percent;
    status->message(CompactProgressText(percent));
  }
};

int OnProgress(void* data) {
  auto* p = static_cast<CopyProgress*>(data);
  // SQLite abandons the copy; the caller removes what was written.
  if (p->stop && p->stop->load()) return 1;
  std::error_code ec;
  const uintmax_t written = fs::file_size(*p->target, ec);
  if (!ec && p->expectedBytes > 0)
    p->report(static_cast<int>(std::min<uintmax_t>(99, written * 100 / p->expectedBytes)));
  return 0;
}

uintmax_t PagesInUseBytes(SQLite::Database& db) {
  const int64_t pages = db.execAndGet("PRAGMA page_count").getInt64();
  const int64_t free = db.execAndGet("PRAGMA freelist_count").getInt64();
  const int64_t size = db.execAndGet("PRAGMA page_size").getInt64();
  return static_cast<uintmax_t>(std::max<int64_t>(1, pages - free) * size);
}

// VACUUM INTO leaves the copy to the system's cache; the copy replaces a file by rename
// next, so it must be on the disk first, or a power cut could leave an empty file there.
void SyncToDisk(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw LarkError("Cannot open " + file.string() + ": " + std::strerror(errno));
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw LarkError("Cannot write " + file.string() + " to the disk: " + std::strerror(err));
}

}  // namespace

std::string CompactProgressText(int percent) {
  return kCompacting + std::to_string(percent) + "%";
}

void WriteCompactedCopy(const fs::path& source, const fs::path& target, Status& status,
                        const std::atomic<bool>* stop) {
  status.show("");
  status.message(kCompacting);
  std::error_code ec;
  // SQLite writes into an empty file as into a new one; anything else is not ours.
  if (fs::exists(target, ec) && (!fs::is_regular_file(target, ec) || fs::file_size(target, ec) != 0)) {
    status.close();
    throw LarkError("The file " + target.string() + " already exists.");
  }
  try {
    SQLite::Database db(source.string(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    CopyProgress progress{&target, PagesInUseBytes(db), &status, stop};
    progress.report(0);
    sqlite3_progress_handler(db.getHandle(), 1000, &OnProgress, &progress);
    SQLite::Statement vacuum(db, "VACUUM INTO ?");
    vacuum.bind(1, target.string());
    // The handler is asked only every thousand steps, which the copy of a small file may
    // never reach: a stop asked for meanwhile is honoured once the copy is written,
    // before it is kept.
    if (stop && stop->load()) throw LarkError(kCompactionStopped);
    vacuum.exec();
    sqlite3_progress_handler(db.getHandle(), 0, nullptr, nullptr);
    if (stop && stop->load()) throw LarkError(kCompactionStopped);
    SyncToDisk(target);
    progress.report(100);
  } catch (const std::exception& e) {
    fs::remove(target, ec);
    // SQLite leaves the copy's journal behind when the copy fails (a full disk).
    fs::remove(fs::path(target.string() + "-journal"), ec);
    status.close();
    if (stop && stop->load()) throw LarkError(kCompactionStopped);
    throw LarkError(e.what());
  }
  status.message(std::string(kCompacting) + "complete");
  status.close();
}

}  // namespace lark
