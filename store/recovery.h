// What keeps typed work safe from a crash: while the entry editor is open, a copy of its
// record is written beside the blog file ("<blog file>.recover" for an entry,
// "<blog file>.category.recover" for a category, since the category picker of an open
// entry can start a second editor for a new category). Save and Cancel remove it, so a
// copy that is still there when the blog is opened again comes from a run that stopped
// with the editor open, and the program offers it back.
//
// The copy is written whole or not at all (temporary name, then rename), so it is
// either the previous copy or the new one, never a mixture.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/blog_rec.h"
#include "store/records.h"

namespace lark {

struct RecoveredRecord {
  int blogFunction = kEntryMode;
  int32_t targetKey = -1;  // the row that was being edited; -1 for a new one
  BlogRec rec;
  bool operator==(const RecoveredRecord&) const = default;
};

std::string EncodeRecoveredRecord(const RecoveredRecord& copy);
// Nothing when the text is not a whole copy.
std::optional<RecoveredRecord> DecodeRecoveredRecord(std::string_view text);

class RecoveryCopy {
 public:
  // An empty blog path keeps no copy (a blog that is not a file).
  RecoveryCopy(std::filesystem::path blogFile, int blogFunction, int32_t targetKey);
  RecoveryCopy(const RecoveryCopy&) = delete;
  RecoveryCopy& operator=(const RecoveryCopy&) = delete;

  // Writes the record when it differs from the copy written last. Returns false when
  // it could not be written; the editor's next save tries again.
  bool save(const BlogRec& rec);
  void remove();

  static std::filesystem::path PathFor(const std::filesystem::path& blogFile, int blogFunction);
  static std::optional<RecoveredRecord> Read(const std::filesystem::path& blogFile,
                                             int blogFunction);

 private:
  std::filesystem::path path_;
  RecoveredRecord last_;
  bool written_ = false;
};

// Run when a blog has been opened: for each copy left behind (the entry's, then the
// category's), asks whether to open it in the editor again. Yes opens it; saving there
// stores it (over the row it came from when that row still exists, else as a new row).
// No, or Cancel in the editor, discards the copy. Returns how many rows were written.
int OfferRecovery(RecordContext& ctx, RecordEditor& editor);

}  // namespace lark
