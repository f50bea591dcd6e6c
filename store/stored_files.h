// Pictures and extra files kept whole inside the blog file: adding them from disk (with
// the question before one replaces another of the same name), removing them, writing
// one back out, and reading the rows the lists show.
//
// Invariants: a stored name is a plain file name (it becomes a file of the generated
// site); the checksum and size describe the bytes as they read back from the blog file;
// a replacement and the new row are one transaction, so a failure keeps the old one.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace lark {

struct PictureRow {
  int32_t key = 0;
  std::string name;
  std::string date;  // as stored, "yyyy-mm-dd hh:nn:ss"
  int32_t crc = 0;
  int32_t size = 0;
  int32_t height = -1;
  int32_t width = -1;
};

struct StoredFileRow {
  int32_t key = 0;
  std::string name;
  std::string date;
  int32_t crc = 0;
  int32_t size = 0;
};

enum class AddOutcome { Added, Cancelled, Failed };

struct AddResult {
  AddOutcome outcome = AddOutcome::Failed;
  int32_t key = -1;     // the new row, when added
  std::string failure;  // why it was not added, when it failed
};

// A failure to read or store shows no message (the windows stay quiet about it); the
// reason is in the result for callers that report it.
AddResult AddPicture(RecordContext& ctx, const std::filesystem::path& path);
AddResult AddFile(RecordContext& ctx, const std::filesystem::path& path);
bool RemovePicture(RecordContext& ctx, int32_t currentKey);
bool RemoveFile(RecordContext& ctx, int32_t currentKey);
// Writes the stored bytes of the file row to target, whole or not at all. Returns false
// when there is no such row; throws LarkError when the target cannot be written.
bool SaveFileAs(StoreHandle db, int32_t currentKey, const std::filesystem::path& target);
// Where the save dialog of "Save File As" starts: the stored name in the program's
// folder, or the folder alone when the stored name is not a plain file name.
std::filesystem::path SaveFileAsSuggestion(const std::filesystem::path& programFolder,
                                           const std::string& storedName);

// Name order (without regard to case), the order of the lists.
std::vector<PictureRow> ReadPictureList(StoreHandle db);
std::vector<StoredFileRow> ReadFileList(StoreHandle db);
std::optional<PictureRow> ReadPictureRow(StoreHandle db, int32_t key);
std::optional<StoredFileRow> ReadFileRow(StoreHandle db, int32_t key);
std::string ReadPictureBytes(StoreHandle db, int32_t key);
std::string ReadStoredFileBytes(StoreHandle db, int32_t key);

// What generation copies into the output folder: every stored picture or extra file,
// in the lists' order, with its bytes read only when asked for.
enum class StoredKind { Pictures, Files };
struct StoredItem {
  int64_t key = 0;
  std::string name;
  int32_t crc = 0;
};
std::vector<StoredItem> ListStoredItems(StoreHandle db, StoredKind kind);
// One statement, prepared once, for the bytes of every row of one kind.
class StoredBytesReader {
 public:
  StoredBytesReader(StoreHandle db, StoredKind kind);
  // Nothing when the row is gone.
  std::optional<std::string> read(int64_t key);

 private:
  SQLite::Statement query_;
};

// The bytes of one picture read on a connection of its own, opened read-only on the
// blog file for this call: for a thread other than the one of the blog's connection
// (the thumbnails of the lists). Nothing when the row is gone or the file cannot be
// read now (a writer holds it longer than a moment, the file went away).
std::optional<std::string> ReadPictureBytesApart(const std::filesystem::path& blogFile, int64_t key);

// Stores the file's bytes under name as a new row, asking nothing: for jobs that have
// already decided the name (an import). Throws LarkError or SQLite's error; the caller's
// transaction keeps the blog whole.
int32_t StoreItemFromFile(StoreHandle db, StoredKind kind, const std::filesystem::path& path,
                          const std::string& name, const DateTime& now);

// Whether the blog holds a picture or an extra file of that name (letter case ignored).
bool BlogHasPictureOrFile(StoreHandle db, const std::string& name);

}  // namespace lark
