#include "generator/page_tracking.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/job_stopped.h"
#include "base/safe_name.h"
#include "store/crc32.h"
#include "store/generation_mark.h"
#include "store/page_table.h"
#include "store/stored_files.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void RefuseName(Log& log, const std::string& name) {
  log.red("*** Error: \"" + PrintableName(name) + "\" is not a plain file name; it was skipped ***");
}

// A write that failed because of the medium (full, read-only, failing) or the machine
// (no memory, no file handles) rather than the one name: every further file would fail
// the same way, so the run stops.
bool MediumFailed(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
  const auto* write = dynamic_cast<const FileWriteError*>(&e);
  if (!write) return false;
  switch (write->error()) {
    case ENOSPC: case EDQUOT: case EROFS: case EACCES: case EIO: case EMFILE: case ENFILE:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

// File systems that keep modification times to the even second (FAT) may put a file
// written just after the mark before it.
constexpr int64_t kFileTimeSlack = 2;

}  // namespace

PageTracker::PageTracker(StoreHandle db, fs::path outputFolder, Log& log,
                         std::size_t rowsPerBatch)
    : db_(db),
      outputFolder_(std::move(outputFolder)),
      log_(log),
      rowsPerBatch_(rowsPerBatch == 0 ? 1 : rowsPerBatch) {}

PageTracker::~PageTracker() {
  try {
    saveReached();
  } catch (...) {
    // The run has already failed or been stopped; the rows not saved only make the next
    // run write and report their files again (the unfinished mark stays set).
  }
}

void PageTracker::ClearGeneratedMarks() {
  saveReached();
  rows_.clear();
  loaded_ = false;
  ensureLoaded();
  for (auto& [name, row] : rows_) row.fresh = 0;
  unfinishedSince_ = UnfinishedGenerationSince(db_);
  if (unfinishedSince_)
    log_.plain("The last generation run did not finish: checking the files it may have written");
}

void PageTracker::ensureLoaded() {
  if (loaded_) return;
  ReadWholePageTable(db_, [&](PageTableRow& stored) {
    Row row;
    row.existing = stored.existing;
    row.fresh = stored.fresh;
    row.local = stored.local;
    row.savedFresh = row.fresh;
    row.savedLocal = row.local;
    row.saved = true;
    rows_.insert_or_assign(std::move(stored.key), row);
  });
  loaded_ = true;
}

bool PageTracker::fileHolds(const std::string& name, int32_t crc) {
  return CalculateCRC32File(outputFolder_ / name) == crc;
}

namespace {

// The plain files (not folders) directly in the folder, by leaf name; none when it cannot
// be read. Read with readdir, which says most entries' kind itself; only links and
// entries of an unknown kind are asked about (a link to a folder is a folder here).
std::unordered_set<std::string> ListFolder(const fs::path& folder) {
  std::unordered_set<std::string> files;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* d = ::readdir(dir)) {
      const std::string_view leaf = d->d_name;
      if (leaf == "." || leaf == "..") continue;
      bool isFolder = d->d_type == DT_DIR;
      if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
        struct stat st {};
        isFolder = ::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      if (!isFolder) files.emplace(leaf);
    }
    ::closedir(dir);
  }
  return files;
}

}  // namespace

void PageTracker::listFolderAhead(WorkPool& pool) {
  if (listed_ || listing_.valid()) return;
  listing_ = pool.side<std::unordered_set<std::string>>(
      [folder = outputFolder_] { return ListFolder(folder); });
}

void PageTracker::takeListing() {
  if (!listing_.valid()) return;
  onDisk_ = listing_.get();
  listed_ = true;
}

bool PageTracker::fileExists(const std::string& name) {
  takeListing();
  if (!listed_) {
    // One listing of the folder instead of a stat per file: an unchanged run asks about
    // every page, and the names are all leaves of this one folder.
    onDisk_ = ListFolder(outputFolder_);
    listed_ = true;
  }
  return onDisk_.count(name) != 0;
}

void PageTracker::noteWritten(const std::string& name) {
  // A listing under way may have been made before the file came.
  takeListing();
  if (listed_) onDisk_.insert(name);
}

void PageTracker::queue(RowEntry& entry) {
  pending_.push_back(&entry);
  if (pending_.size() >= rowsPerBatch_) saveReached();
}

void PageTracker::count(TrackCounter counter) {
  switch (counter) {
    case TrackCounter::Pages: ++counts_.pagesChanged; break;
    case TrackCounter::Files: ++counts_.filesChanged; break;
    case TrackCounter::Pictures: ++counts_.picturesChanged; break;
  }
}

void PageTracker::saveRows(const std::vector<RowEntry*>& entries) {
  std::vector<RowEntry*> done;
  for (RowEntry* entry : entries)
    if (entry->second.dirty()) done.push_back(entry);
  // Nothing to save is no transaction at all.
  if (done.empty()) return;
  PageRowBatch batch(db_);
  for (RowEntry* entry : done) {
    const Row& row = entry->second;
    batch.save(entry->first, row.existing, row.fresh, row.local);
  }
  batch.commit();
  // Only now does the blog file hold these values; a failed commit leaves them dirty.
  for (RowEntry* entry : done) {
    Row& row = entry->second;
    row.savedFresh = row.fresh;
    row.savedLocal = row.local;
    row.saved = true;
  }
}

void PageTracker::saveReached() {
  if (pending_.empty()) return;
  saveRows(pending_);
  pending_.clear();
}

void PageTracker::FinishRun() {
  std::vector<RowEntry*> dirty;
  for (RowEntry& entry : rows_)
    if (entry.second.dirty()) dirty.push_back(&entry);
  if (!dirty.empty()) saveRows(dirty);
  pending_.clear();
  // Every row now says what the folder holds.
  if (markedUnfinished_ || unfinishedSince_) ClearUnfinishedGeneration(db_);
  markedUnfinished_ = false;
  unfinishedSince_.reset();
}

void PageTracker::markUnfinished() {
  if (markedUnfinished_) return;
  // A mark left by an earlier run keeps its time: the files of that run still qualify.
  if (!unfinishedSince_) MarkGenerationUnfinished(db_, static_cast<int64_t>(std::time(nullptr)));
  markedUnfinished_ = true;
}

void PageTracker::keepAsItWas(const std::string& name) {
  auto found = rows_.find(name);
  if (found == rows_.end()) return;  // never made: it gets no row
  Row& row = found->second;
  // The folder keeps the version it had (the write went to a temporary name); claim it
  // as produced when it is really there, else leave the row as the blog file holds it.
  const bool folderHoldsLocal = row.local != 0 && fileExists(name) &&
                                (!unfinishedSince_ || fileHolds(name, row.local));
  row.fresh = folderHoldsLocal ? row.local : row.savedFresh;
  queue(*found);
}

void PageTracker::KeepPageAsItWas(const std::string& name) {
  if (!IsSafeLeafName(name)) return;
  ensureLoaded();
  keepAsItWas(name);
}

TrackOutcome PageTracker::TrackFile(const std::string& name, int32_t crc,
                                    const std::function<std::string()>& bytes,
                                    TrackCounter counter) {
  return track(name, crc, counter,
               [&](const fs::path& target) { WriteFileAtomically(target, bytes()); });
}

TrackOutcome PageTracker::track(const std::string& name, int32_t crc, TrackCounter counter,
                                const std::function<void(const fs::path&)>& write,
                                const WriteAhead* ahead) {
  if (!IsSafeLeafName(name)) {
    RefuseName(log_, name);
    return TrackOutcome::Refused;
  }
  if (progress_) progress_->step(++reached_, 0, name);
  ensureLoaded();
  // A row found when the page was handed over is still this name's: rows are never
  // removed during a run, and the table's elements keep their place when it grows. A
  // name without a row then is looked for again (none of a page's name is written while
  // it is under way, but looking costs little next to writing a new file).
  RowEntry* found = ahead && ahead->known ? ahead->entry : nullptr;
  if (!found) {
    auto it = rows_.find(name);
    if (it != rows_.end()) found = &*it;
  }
  // The folder's listing only loses names when the orphans are removed, after the last
  // page: a name that was there when the page was handed over is there still.
  auto inFolder = [&] { return (ahead && ahead->known && ahead->onDisk) || fileExists(name); };
  Row row;
  // Reported and counted against what was published, whether or not the file is written.
  const bool changed = !found || crc != found->second.existing;
  if (!found)
    log_.plain("..." + name + " is new.");
  else if (changed)
    log_.plain("... " + name + " has changes.");
  if (found) row = found->second;
  // After an unfinished run the row's word for the folder is not enough: the bytes are
  // checked.
  const bool mustWrite = MustWriteFile(found != nullptr, row.local, crc, [&] {
    return inFolder() && (!unfinishedSince_ || fileHolds(name, crc));
  });
  row.fresh = crc;
  row.local = crc;
  if (mustWrite) {
    markUnfinished();
    try {
      write(outputFolder_ / name);
    } catch (const std::exception& e) {
      lastError_ = e.what();
      keepAsItWas(name);
      if (MediumFailed(e)) {
        saveReached();
        throw LarkError(lastError_);
      }
      return TrackOutcome::Failed;
    }
    noteWritten(name);
  }
  if (changed) count(counter);
  // The write above never adds or removes a row, so found is still good.
  if (found)
    found->second = row;
  else
    found = &*rows_.emplace(name, row).first;
  queue(*found);
  return mustWrite ? TrackOutcome::Written : TrackOutcome::UpToDate;
}

void PageTracker::WriteTrackedPage(const std::string& name, std::string_view text) {
  WriteTrackedPage(name, text, CalculateCRC32String(text), WrittenAhead{});
}

void PageTracker::WriteTrackedPage(const std::string& name, std::string_view text, int32_t crc,
                                   const WrittenAhead& ahead, const WriteAhead* found) {
  // One line per page of the run: made in a buffer kept for the next.
  logLine_.assign("...building page ");
  AppendPrintableName(logLine_, name);
  log_.plain(logLine_);
  // Written straight from the caller's text: pages can be large, and most are not copied.
  TrackOutcome outcome = track(name, crc, TrackCounter::Pages, [&](const fs::path& target) {
    if (ahead.error) std::rethrow_exception(ahead.error);
    if (ahead.written) return;
    // A page whose text was let go was known not to need writing.
    if (ahead.textDropped)
      throw LarkError("The text of " + name + " was let go before it was written");
    WriteFileAtomically(target, text);
  }, found);
  if (outcome == TrackOutcome::Failed) log_.red("*** Error: " + lastError_ + " ***");
}

void PageTracker::loadAndList() {
  ensureLoaded();
  fileExists({});
}

std::unique_ptr<PageTracker::Frozen> PageTracker::freeze() {
  auto frozen = std::make_unique<Frozen>();
  std::size_t size = 16;
  while (size < rows_.size() * 2) size *= 2;
  frozen->slots_.resize(size);
  if (!loaded_ || !listed_) return frozen;
  for (RowEntry& entry : rows_) {
    // Only rows whose file is in the folder: only they stay as found.
    if (onDisk_.count(entry.first) == 0) continue;
    const std::size_t hash = std::hash<std::string_view>{}(entry.first);
    for (std::size_t i = hash & (size - 1);; i = (i + 1) & (size - 1)) {
      if (frozen->slots_[i].entry) continue;
      frozen->slots_[i] = {hash, &entry};
      break;
    }
  }
  return frozen;
}

PageTracker::Found PageTracker::Frozen::find(std::string_view name) const {
  if (slots_.empty()) return {};
  const std::size_t hash = std::hash<std::string_view>{}(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.entry) return {};
    // Only the key is read: the row itself belongs to the tracker's thread.
    if (slot.hash == hash && slot.entry->first == name) return {slot.entry};
  }
}

PageTracker::WriteAhead PageTracker::writeAheadFor(const std::string& name, const Found* known) {
  WriteAhead ahead;
  if (unfinishedSince_ || !IsSafeLeafName(name)) return ahead;
  ensureLoaded();
  ahead.known = true;
  if (known && known->entry) {
    // A row with its file in the folder when frozen: both are still so (see Frozen).
    ahead.hasRow = true;
    ahead.existing = known->entry->second.existing;
    ahead.local = known->entry->second.local;
    ahead.entry = known->entry;
    ahead.onDisk = true;
    ahead.allowed = false;  // a file in the folder is replaced only when reached
    return ahead;
  }
  auto found = rows_.find(name);
  if (found != rows_.end()) {
    ahead.hasRow = true;
    ahead.existing = found->second.existing;
    ahead.local = found->second.local;
    ahead.entry = &*found;
  }
  ahead.onDisk = fileExists(name);
  // A file in the folder is replaced only when the run reaches it: a run that stops
  // before leaves it as it was.
  ahead.allowed = markedUnfinished_ && !ahead.onDisk;
  if (ahead.allowed) ahead.target = outputFolder_ / name;
  return ahead;
}

std::vector<StoredItem> PageTracker::copyBlobRows(const BlobKind& kind,
                                                 const std::string& homePageFileName) {
  std::vector<StoredItem> items = ListStoredItems(db_, kind.kind);
  if (items.empty()) return items;
  StoredBytesReader data(db_, kind.kind);
  for (const StoredItem& item : items) {
    log_.plain(kind.logPrefix + PrintableName(item.name));
    if (!homePageFileName.empty() && EqualsIgnoringCase(item.name, homePageFileName))
      log_.green("*** This page will overwrite the Blog Index Page ***");
    // The bytes are read and inflated only when the file has to be written, so an
    // unchanged run never touches the stored pictures.
    TrackFile(item.name, item.crc,
              [&] {
                std::optional<std::string> bytes = data.read(item.key);
                if (!bytes) throw LarkError("The row of " + item.name + " is gone");
                return std::move(*bytes);
              },
              kind.counter);
  }
  return items;
}

std::vector<StoredItem> PageTracker::CopyTrackedPictures() {
  static const BlobKind pictures{StoredKind::Pictures, "processing picture ",
                                 TrackCounter::Pictures};
  return copyBlobRows(pictures, {});
}

void PageTracker::CopyTrackedFiles(const std::string& homePageFileName) {
  static const BlobKind files{StoredKind::Files, "processing file ", TrackCounter::Files};
  copyBlobRows(files, homePageFileName);
}

void PageTracker::RemoveOrphanPages() {
  ensureLoaded();
  takeListing();  // made before the files go
  std::vector<std::string> orphans;
  for (const auto& [name, row] : rows_)
    if (row.fresh == 0) orphans.push_back(name);
  // The page table's own order, as publishing walks it.
  std::sort(orphans.begin(), orphans.end());
  for (const std::string& name : orphans) {
    log_.plain("...Removing orphan page " + PrintableName(name));
    if (!IsSafeLeafName(name)) {
      RefuseName(log_, name);
      continue;
    }
    // unlink, not remove: a folder that happens to carry the name is not ours to delete.
    // A file that is already gone is fine.
    ::unlink((outputFolder_ / name).c_str());
    onDisk_.erase(name);
    ++counts_.pagesRemoved;
  }
  if (unfinishedSince_) removeFilesOfTheUnfinishedRun();
}

void PageTracker::removeFilesOfTheUnfinishedRun() {
  // Only plain files directly in the output folder qualify, written since the unfinished
  // run began (its pages that no row came to claim, and its temporary files); a file
  // that is older, or that a row claims, or a folder or link, is not touched.
  std::vector<std::string> leftovers;
  std::error_code ec;
  for (fs::directory_iterator it(outputFolder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (rows_.count(name) || !IsSafeLeafName(name)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (static_cast<int64_t>(st.st_mtim.tv_sec) + kFileTimeSlack < *unfinishedSince_) continue;
    leftovers.push_back(name);
  }
  std::sort(leftovers.begin(), leftovers.end());
  for (const std::string& name : leftovers) {
    log_.plain("...Removing " + name + ", left by the run that did not finish");
    ::unlink((outputFolder_ / name).c_str());
    onDisk_.erase(name);
  }
}

// ---------------------------------------------------------------------------------------

namespace {

// Walks the page table under the status window as one step: a failure leaves every row
// as it was and still closes the window.
void MarkAll(StoreHandle db, Status& status, const std::string& title, PageMark mark,
             const std::atomic<bool>* stop) {
  status.show("");
  status.message(title);
  try {
    // The rows are marked in one transaction: a stop undoes the rows marked so far.
    MarkEveryPage(db, mark, [&](const std::string& key) {
      StopIfAsked(stop, "no page was marked; the page table is as it was.");
      status.message("Marking " + key);
    });
  } catch (...) {
    status.close();
    throw;
  }
  status.message(title + " complete");
  status.close();
}

}  // namespace

bool MarkAllAsNew(StoreHandle db, Prompt& prompt, Status& status, const std::atomic<bool>* stop) {
  if (!prompt.confirmYesNo("Mark all Blog Pages as NOT Published?")) return false;
  MarkAll(db, status, "Marking all Blog Pages as NOT Published", PageMark::NotPublished, stop);
  return true;
}

bool MarkAllAsPublished(StoreHandle db, Prompt& prompt, Status& status, const std::atomic<bool>* stop) {
  if (!prompt.confirmYesNo("Mark all Blog Pages as Published?")) return false;
  MarkAll(db, status, "Marking all Blog Pages as Published", PageMark::Published, stop);
  return true;
}


bool PreviewPages(const fs::path& address, Prompt& prompt,
                  const std::function<bool(const fs::path&)>& open) {
  std::error_code ec;
  if (fs::is_regular_file(address, ec)) {
    if (open(address)) return true;
    prompt.error("Preview failed: the browser could not be started.\n\n" + address.string());
    return false;
  }
  prompt.information("Error: Index File is missing. Preview failed.\n\n" + address.string());
  return false;
}

}  // namespace lark
