// Writing the generated site into the output folder with per-file change tracking in
// tblPages, so that publishing sends only what changed and deletes what is gone.
//
// The meaning of the three checksums of a row is written in store/page_table.h.
//
// Invariants a run keeps:
//   - A file is reported ("has changes" / "is new") and counted when its checksum differs
//     from the published one: the comparison is with PageCRCExisting, never with the
//     previous run. It is written only when PageCRCLocal differs or the file is missing
//     from the output folder (MustWriteFile); otherwise it is not touched at all, also
//     when it is reported, so that a second run before publishing writes nothing.
//   - A row is saved only after its file is completely written (temporary name, then
//     rename), so no row ever claims a version of a file that is not in the output folder
//     whole.
//   - The table is held in memory for the run and only rows that differ from the blog
//     file are saved, in batches of one transaction each: an unchanged run writes neither
//     a file nor a row. ClearGeneratedMarks clears PageCRCNew in memory only.
//   - Only a run that reaches its end (FinishRun) decides that a file is gone: it saves
//     the rows it did not produce with 0, so they count as orphans. A run that stops on
//     the way saves the rows it reached and leaves every other row as it was, so that
//     publishing never deletes a live page because of a failed run.
//   - A file that cannot be written keeps its row as it was; when the folder holds a
//     version, that one is claimed as produced, so that neither this run's orphan
//     removal nor publishing deletes it, and the next run tries again. A page is a red
//     line and the run goes on; a picture or extra file is passed over without a
//     message. When the medium itself fails (full, read-only, gone) the run stops.
//   - A killed run leaves every row as it was after the previous run or as its last
//     batch saved it, while the files it wrote after that batch are in the folder. So
//     before its first write a run marks the blog file "unfinished" (see
//     store/generation_mark.h) and FinishRun clears the mark. A run that finds the mark
//     checks the bytes of every file it would otherwise skip, rewrites what differs, and
//     removes the files that no row claims and that were written since the mark. A run
//     that finds no mark reads no file.
//   - A name that would leave the output folder (see IsSafeLeafName) is refused with a
//     red log line and gets no row; the run goes on.
#pragma once
#include "store/store_handle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "base/progress.h"
#include "base/prompt.h"
#include "base/status.h"
#include "base/tracked_files.h"
#include "base/work_pool.h"
#include "store/stored_files.h"

namespace lark {

// The run's counts for the summary lines.
struct PageCounts {
  int pagesChanged = 0;     // pages and feeds added or changed
  int filesChanged = 0;     // package attachments and extra files added or changed
  int picturesChanged = 0;  // pictures added or changed
  int pagesRemoved = 0;     // orphans removed
};

// The one rule for whether a file of the run is written: unless its row says the folder
// holds this very version (PageCRCLocal is the new checksum) and folderHoldsIt() agrees
// (the file is there, and after an unfinished run its bytes are that version), it is.
// Whether the version was published has no say: a second run before publishing finds
// the files of the first and writes nothing, though it reports the same changes.
template <class FolderHoldsIt>
bool MustWriteFile(bool hasRow, int32_t local, int32_t crc, const FolderHoldsIt& folderHoldsIt) {
  return !(hasRow && local == crc && folderHoldsIt());
}

// The page table of one generation run, held in memory from ClearGeneratedMarks to the
// end of the run. Use ONE tracker for the whole run and write every file of the run
// through it (pages, feeds, the package's attached files via TrackFile, pictures, extra
// files): rows written to tblPages by other code while it lives are not seen by it, and
// a second tracker would have to save the cleared marks of every row first, which costs
// an unchanged run two rewrites of the whole table. Not shared between threads.
class PageTracker final : public TrackedFiles {
  struct Row;
  using RowEntry = std::pair<const std::string, Row>;

 public:
  // The output folder need not exist yet: it is listed the first time a file's presence
  // matters, which is after the run has created it.
  // rowsPerBatch: how many reached rows are saved together while the run goes on.
  PageTracker(StoreHandle db, std::filesystem::path outputFolder, Log& log,
              std::size_t rowsPerBatch = kDefaultRowsPerBatch);
  // Saves the rows the run reached, and only those: a tracker that goes without
  // FinishRun belongs to a run that stopped. A failure to save is not reported here (the
  // run has already stopped on an earlier error).
  ~PageTracker();
  PageTracker(const PageTracker&) = delete;
  PageTracker& operator=(const PageTracker&) = delete;

  // Each commit costs a few disk syncs; at this size a run of ten thousand files commits
  // about three times, and a killed run loses the rows of at most this many files.
  static constexpr std::size_t kDefaultRowsPerBatch = 4000;

  // Loads the table and sets PageCRCNew to 0 in every row (saved as described above);
  // notes whether the previous run left the blog file marked unfinished.
  void ClearGeneratedMarks();

  // Writes one generated page or feed under output folder + name. A page that cannot be
  // written is a red line and keeps its row as it was. Throws LarkError when the medium
  // fails (the run stops); the rows of the files reached before are saved first.
  void WriteTrackedPage(const std::string& name, std::string_view text);

  // What a writer that goes ahead of the run (generator/page_pipeline.h) needs to know to
  // write one page's file in WriteTrackedPage's place, taken when the page is handed over.
  // Writing ahead is allowed only once this run has marked the blog file unfinished (a
  // run that stops then leaves the files it wrote ahead to the next run's check of the
  // bytes, as after a kill), never while a mark of an earlier run is being checked, only
  // for a name that is a plain file name, and only for a file that is not in the folder
  // (a file there is replaced only when the run reaches it, so that a run that stops
  // leaves the files it did not reach as they were). The row and the folder's word for
  // the name are those WriteTrackedPage will find, as long as no other file of that name
  // is written before it. They are known (and tell whether the page will be written at
  // all, so that its text can be let go early) except while a mark of an earlier run is
  // being checked, when WriteTrackedPage reads the file's bytes.
  struct WriteAhead {
    bool allowed = false;
    bool known = false;
    bool hasRow = false;
    int32_t existing = 0, local = 0;
    bool onDisk = false;
    std::filesystem::path target;
    // The row as found, so that WriteTrackedPage need not look for it again: a row, once
    // in the table, stays where it is for the run, and a name in the folder stays there
    // until the orphans are removed (see WriteTrackedPage for how the two are used).
    RowEntry* entry = nullptr;
    // Whether WriteTrackedPage would write the page with this checksum.
    bool mustWrite(int32_t crc) const {
      return MustWriteFile(hasRow, local, crc, [this] { return onDisk; });
    }
  };
  // What an earlier look in the table found for a name (see Frozen).
  struct Found {
    RowEntry* entry = nullptr;  // a row that was in the table, and its file in the folder
  };
  // found, when given and holding a row, stands for the look in the table and the folder.
  WriteAhead writeAheadFor(const std::string& name, const Found* found = nullptr);

  // The table and the folder's listing as they are now, to be looked in by other threads
  // while this tracker goes on (it is not shared otherwise). A row, once in the table, stays
  // where it is, and a name in the folder stays there until the orphans are removed: what
  // the look finds holds for the rest of the run's pages. What it does not find (a new
  // name, a file not in the folder) is looked for again by writeAheadFor, as it may have
  // come since. The tracker must outlive it and not remove orphans while it is used.
  class Frozen {
   public:
    // May be called on any thread.
    Found find(std::string_view name) const;

   private:
    friend class PageTracker;
    struct Slot {
      std::size_t hash = 0;
      RowEntry* entry = nullptr;  // null: empty
    };
    std::vector<Slot> slots_;  // a power of two, at most half full
  };
  // Lists the output folder as a side task of pool, for the first look at it to find done.
  // Only while nothing but this tracker writes to or removes from the folder: what it
  // writes meanwhile is noted in the listing, anything else would be missed. A folder that
  // is not there yet is listed as empty, as it is once the run has created it.
  void listFolderAhead(WorkPool& pool);
  // Loads the table and lists the output folder (which must exist), for freeze().
  void loadAndList();
  // Only reads the tracker, so it may run on another thread as long as this one leaves
  // the tracker alone meanwhile. Rows and names that loadAndList had not brought in are
  // not found.
  std::unique_ptr<Frozen> freeze();
  // What the writer ahead did with the page's file: wrote it, failed (the error as
  // WriteFileAtomically threw it), or left it (neither).
  struct WrittenAhead {
    bool written = false;
    // Written but not yet named (see NameWrittenAhead in generator/page_pipeline.h);
    // named before the page is taken back.
    std::unique_ptr<UnnamedFile> unnamed;
    std::exception_ptr error;
    bool textDropped = false;  // the text was let go, as the page needs no writing
  };
  // WriteTrackedPage for a page whose checksum is known and whose file a writer ahead may
  // have dealt with already.
  // found is what writeAheadFor said about the name when the page was handed over.
  void WriteTrackedPage(const std::string& name, std::string_view text, int32_t crc,
                        const WrittenAhead& ahead, const WriteAhead* found = nullptr);

  // A page the run meant to write but will not (it could not be made): its row stays as
  // it was, as for a page that cannot be written.
  void KeepPageAsItWas(const std::string& name);

  // The blog's pictures and extra files. Errors with one picture or file are passed over
  // without a message. homePageFileName is prefix + "Index Page Name" + extension: an
  // extra file of that name (letter case ignored) replaces the generated home page.
  // CopyTrackedPictures returns the pictures it went through: their checksums sit behind
  // the bytes in each row, so listing them reads every picture's pages of the blog file.
  std::vector<StoredItem> CopyTrackedPictures();
  void CopyTrackedFiles(const std::string& homePageFileName);

  // Every row the run did not produce: its file is deleted from the output folder and
  // counted; the row stays for publishing. After an unfinished run, also the files that
  // run wrote and no row claims.
  void RemoveOrphanPages();

  // The tracking rules for one file of any kind (the package's attached files use it).
  TrackOutcome TrackFile(const std::string& name, int32_t crc,
                         const std::function<std::string()>& bytes,
                         TrackCounter counter) override;

  // The end of the run: saves every row that differs from the blog file, the rows the
  // run did not produce included (as orphans), in one transaction, then clears the
  // unfinished mark. Only a run that reached its end calls it.
  void FinishRun();

  const PageCounts& counts() const { return counts_; }
  // Hears of every file the run reaches; the run's total is not known ahead.
  void setProgress(Progress* progress) { progress_ = progress; }
  const std::filesystem::path& outputFolder() const { return outputFolder_; }

 private:
  struct Row {
    int32_t existing = 0;
    int32_t fresh = 0;  // PageCRCNew
    int32_t local = 0;
    // What the blog file holds; a row differing from it is saved at the next save.
    int32_t savedFresh = 0;
    int32_t savedLocal = 0;
    bool saved = false;
    bool dirty() const { return !saved || fresh != savedFresh || local != savedLocal; }
  };
  // One kind of stored file (pictures, extra files) and how its lines read.
  struct BlobKind {
    StoredKind kind;
    const char* logPrefix;
    TrackCounter counter;
  };
  TrackOutcome track(const std::string& name, int32_t crc, TrackCounter counter,
                     const std::function<void(const std::filesystem::path&)>& write,
                     const WriteAhead* found = nullptr);
  void keepAsItWas(const std::string& name);
  void markUnfinished();
  void removeFilesOfTheUnfinishedRun();
  void ensureLoaded();
  bool fileExists(const std::string& name);
  void takeListing();
  // Whether the folder's copy holds exactly the version crc.
  bool fileHolds(const std::string& name, int32_t crc);
  void noteWritten(const std::string& name);
  void queue(RowEntry& entry);
  void count(TrackCounter counter);
  void saveRows(const std::vector<RowEntry*>& entries);
  void saveReached();
  std::vector<StoredItem> copyBlobRows(const BlobKind& kind, const std::string& homePageFileName);

  StoreHandle db_;
  std::filesystem::path outputFolder_;
  Log& log_;
  std::unordered_map<std::string, Row> rows_;
  bool loaded_ = false;
  std::unordered_set<std::string> onDisk_;
  bool listed_ = false;
  std::future<std::unordered_set<std::string>> listing_;  // see listFolderAhead
  std::size_t rowsPerBatch_;
  std::vector<RowEntry*> pending_;  // reached since the last save (rows stay put)
  std::string lastError_;
  std::string logLine_;  // the buffer of the "building page" lines
  PageCounts counts_;
  Progress* progress_ = nullptr;
  int reached_ = 0;
  // Set when the previous run did not end: since when its files may differ from their rows.
  std::optional<int64_t> unfinishedSince_;
  bool markedUnfinished_ = false;  // this run has set or kept the mark
};

// The commands "Mark All as New" and "Mark All as Published" on the open blog's page
// table. Each asks first (Yes/No); returns false when the answer was No. A set `stop`
// ends the walk before the next row with JobStopped, every row as it was.
bool MarkAllAsNew(StoreHandle db, Prompt& prompt, Status& status, const std::atomic<bool>* stop = nullptr);
bool MarkAllAsPublished(StoreHandle db, Prompt& prompt, Status& status,
                        const std::atomic<bool>* stop = nullptr);


// "Preview Pages": hands the home page to open() when it exists (the desktop opens it
// with the system's default program); otherwise shows "Error: Index File is missing.
// Preview failed." with the address. open() returns false when no program could be
// started, and the person is told so with the page's address. Returns true when the
// page was opened.
bool PreviewPages(const std::filesystem::path& address, Prompt& prompt,
                  const std::function<bool(const std::filesystem::path&)>& open);

}  // namespace lark
