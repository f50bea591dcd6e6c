// A closed blog file read for export: opened read-only and never upgraded, so a file of
// an older layout is read as it stands (the fields it lacks read as empty) and the file
// itself is never changed, not even by a journal roll-back.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/date_time.h"
#include "store/blog_rec.h"
#include "store/blog_schema.h"

namespace SQLite {
class Database;
}

namespace lark {

// The option row of the FTP password, whose value an export leaves out.
constexpr int64_t kFtpPasswordOptionKey = 505;

// The three tables a workbook holds, one worksheet each.
enum class ExportedTable { Entries, Categories, Options };

// One column as the file holds it, with the type of the blog file's layout (a column
// the layout does not know takes the type SQLite declares for it).
struct ExportField {
  std::string name;
  FieldType type = FieldType::Memo;
  int size = 0;  // characters, for String
};

inline constexpr const char* kExportStopped = "nothing was exported; no file was left in the export folder.";

// A value as read: empty, a whole number, a date and time, or text (long texts unpacked).
using ExportValue = std::variant<std::monostate, int64_t, DateTime, std::string>;

class ExportSource {
 public:
  // Throws LarkError naming the file when it is missing or is not a blog file.
  explicit ExportSource(const std::filesystem::path& blogFile);
  ~ExportSource();
  ExportSource(const ExportSource&) = delete;
  ExportSource& operator=(const ExportSource&) = delete;

  // Every entry in display order (newest first). BlogCategory2 and BlogCategory3 read
  // as 0 in a file that lacks them; other missing fields read as empty.
  void ForEachEntry(const std::function<void(const BlogRec&)>& visit);
  // Category titles by key; empty when the file has no category table (or one without
  // keys or titles).
  std::unordered_map<int32_t, std::string> CategoryTitles();

  // Every stored picture (or extra file) by name order: its name and bytes, one at a
  // time.
  void ForEachStored(bool pictures,
                     const std::function<void(const std::string& name, const std::string& bytes)>& visit);

  // The table's columns in the file's order; none when the file lacks the table.
  std::vector<ExportField> Fields(ExportedTable table);
  // Every row of the table in display order, one value per field of Fields(). The FTP
  // password option's value and memo read as empty.
  void ForEachRow(ExportedTable table, const std::function<void(const std::vector<ExportValue>&)>& visit);

  // Once set, every walk above ends before its next row with JobStopped(kExportStopped)
  // when the flag is set; the writer then removes what it had begun.
  void setStop(const std::atomic<bool>* stop) { stop_ = stop; }

 private:
  void stopIfAsked() const;

  std::unique_ptr<SQLite::Database> db_;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace lark
