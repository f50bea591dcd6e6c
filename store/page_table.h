// The page table (tblPages): one row per file of the generated site, by which generation
// knows what it wrote and publishing knows what to send and what to delete. Every read
// and write of the table goes through here.
//
// The three checksums of a row (PageKey = the file's name inside the output folder,
// exactly as written):
//   PageCRCNew       the version the latest generation run produced; 0 when that run did
//                    not produce the file (an orphan).
//   PageCRCExisting  the version last published; 0 when never published or marked as not
//                    published. Only publishing and the two mark commands change it.
//   PageCRCLocal     the version the generator last wrote into the output folder. It lets
//                    a run put a missing or outdated file back without reporting a change.
// A checksum is CalculateCRC32String of the bytes; 0 means "no version" everywhere.
//
// What a row means to publishing, by its first two checksums:
//   PageCRCNew == 0                      orphan: delete the file, then drop the row
//   PageCRCNew != 0, == PageCRCExisting  published: nothing to do
//   PageCRCNew != 0, != PageCRCExisting  new or changed: send it, then record
//                                        PageCRCExisting := PageCRCNew
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/step_transaction.h"

namespace lark {

// A whole row, as generation holds it.
struct PageTableRow {
  std::string key;
  int32_t existing = 0;  // PageCRCExisting
  int32_t fresh = 0;     // PageCRCNew
  int32_t local = 0;     // PageCRCLocal
};

// Every row, in no particular order, one at a time; each may take what the row holds.
void ReadWholePageTable(StoreHandle db, const std::function<void(PageTableRow& row)>& each);

// Saves generation's rows as one transaction, with the statements prepared once for the
// batch. A row that exists gets the new PageCRCNew and PageCRCLocal; a row that does not
// is inserted whole. Nothing is kept unless commit() is reached.
class PageRowBatch {
 public:
  explicit PageRowBatch(StoreHandle db);
  PageRowBatch(const PageRowBatch&) = delete;
  PageRowBatch& operator=(const PageRowBatch&) = delete;

  void save(const std::string& key, int32_t existing, int32_t fresh, int32_t local);
  void commit() { step_.commit(); }

 private:
  StepTransaction step_;
  SQLite::Statement update_;
  SQLite::Statement insert_;
};

// A row as publishing walks it.
struct PageRow {
  std::string key;
  int32_t fresh = 0;     // PageCRCNew
  int32_t existing = 0;  // PageCRCExisting
};

// Every row in PageKey order.
std::vector<PageRow> ReadPageRows(StoreHandle db);
// PageCRCExisting := the row's PageCRCNew.
void MarkPagePublished(StoreHandle db, const PageRow& row);
void DropPageRow(StoreHandle db, const PageRow& row);
// The published version of these rows becomes "not published", all in one step: done
// before their files at the destination are replaced or deleted.
void ForgetPublishedVersions(StoreHandle db, const std::vector<PageRow>& rows);
void SetPublishedVersion(StoreHandle db, const std::string& key, int32_t version);

// What publishing learns about its rows, saved in small transactions instead of one
// durable commit per file: a commit waits for the disk, and on a fast connection that
// wait is most of the time a file takes. Only what the destination confirmed is ever
// handed in, so a run cut short loses at most the unsaved part, whose files are then
// sent again; nothing is kept that did not happen. The caller decides when to save();
// what is still pending when the object goes is saved then.
class PublishedRows {
 public:
  explicit PublishedRows(StoreHandle db);
  PublishedRows(const PublishedRows&) = delete;
  PublishedRows& operator=(const PublishedRows&) = delete;
  ~PublishedRows();

  // PageCRCExisting := the row's PageCRCNew.
  void markPublished(const PageRow& row);
  void drop(const PageRow& row);
  void setVersion(const std::string& key, int32_t version);

  // Changes handed in since the last save, and how long the oldest of them has waited.
  int pending() const { return pending_; }
  std::chrono::steady_clock::duration pendingAge() const;
  // Commits what is pending; nothing to do when nothing is.
  void save();

 private:
  void begin();

  StoreHandle db_;
  SQLite::Statement setExisting_;
  SQLite::Statement drop_;
  std::optional<StepTransaction> step_;
  int pending_ = 0;
  std::chrono::steady_clock::time_point firstPending_;
};

// The two mark commands over every row in PageKey order, as one transaction: a failure
// leaves every row as it was. beforeRow is told each row's key before it is changed.
//   NotPublished: PageCRCExisting := 0.
//   Published:    PageCRCExisting := PageCRCNew; an orphan's row is dropped.
enum class PageMark { NotPublished, Published };
void MarkEveryPage(StoreHandle db, PageMark mark,
                   const std::function<void(const std::string& key)>& beforeRow);

}  // namespace lark
