// Reading and writing rows of tblBlog as BlogRec values.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/work_pool.h"
#include "store/blog_rec.h"

namespace lark {

// The column list in table order, for SELECTs that ReadEntryRow understands.
extern const char* const kEntryColumns;

BlogRec ReadEntryRow(SQLite::Statement& row);
std::optional<BlogRec> ReadEntry(StoreHandle db, int32_t key);
// Inserts the entry (BlogKey is assigned) and returns the new key.
int32_t InsertEntry(StoreHandle db, const BlogRec& entry);
void UpdateEntry(StoreHandle db, const BlogRec& entry);
void DeleteEntry(StoreHandle db, int32_t key);
// All entries in display order (newest first). With packedTexts, a BlogText that is
// stored compressed is left empty and its stored bytes are put at the entry's place in
// packedTexts (which is empty where the text was read): a generation run over a large
// blog then holds each text only while it renders that entry (see UnpackText).
std::vector<BlogRec> ReadAllEntries(StoreHandle db,
                                    std::vector<std::string>* packedTexts = nullptr);
// ReadAllEntries begun now and finished later: a large blog is read by connections of
// its own (threads), so that the blog's own connection may read other tables meanwhile.
// Nothing may write to the blog file until wait() has returned; an error of the blog's
// own connection is thrown by finish(), where ReadAllEntries would have thrown it.
class EntriesReading {
 public:
  // The connections that read at once are a crew of pool's threads, at most mostReaders
  // (and eight); below two the blog's own connection reads everything in finish().
  EntriesReading(StoreHandle db, bool leavePacked, WorkPool& pool, unsigned mostReaders);
  ~EntriesReading();
  EntriesReading(const EntriesReading&) = delete;
  EntriesReading& operator=(const EntriesReading&) = delete;
  // Waits until the connections of the reading are closed.
  void wait();
  // The entries as ReadAllEntries(db, leavePacked ? packedTexts : nullptr) gives them;
  // once only.
  std::vector<BlogRec> finish(std::vector<std::string>* packedTexts);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// The text left packed by ReadAllEntries.
std::string UnpackText(const std::string& packed);

}  // namespace lark
