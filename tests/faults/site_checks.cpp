/*
 * Compares what the page rows say, what the folders hold and what the test last wrote, and returns
 * the differences as lines of text; an empty list means that all is well. ReadRowCrcs() takes a
 * snapshot of the rows, which the three row checks then hold against checksums of the real files.
 * The checks go on after a problem, so that one failure shows the whole damage. CheckBlogFile()
 * opens the blog itself and turns exceptions into problems, while the others let them out.
 */
#include "tests/faults/site_checks.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <set>

#include "store/blog_db.h"
#include "store/crc32.h"
#include "store/entries.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

// The cast keeps negative checksums to eight digits: -1 prints as ffffffff, 255 as 000000ff.
std::string Hex(int32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(crc));
  return text;
}

// Looks at the top level alone and leaves subfolders out. A missing folder throws.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (!e.is_directory()) names.insert(e.path().filename().string());
  return names;
}

// What a folder holds under a name, for a problem line.
std::string Holds(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return "nothing";
  std::string bytes = ReadFileBytes(file);
  return std::to_string(bytes.size()) + " bytes with checksum " + Hex(CalculateCRC32String(bytes));
}

// A missing file or a folder under that name gives false instead of an exception, and the test for
// a regular file comes first so that nothing else is read.
bool HoldsVersion(const fs::path& file, int32_t crc) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && CalculateCRC32String(ReadFileBytes(file)) == crc;
}

// Names the fields that differ, as in "title, date", and is empty for equal entries. The key is
// left out because the caller pairs entries by it. A new field of an entry goes unchecked until it
// is added here.
std::string EntryDifference(const BlogRec& want, const BlogRec& got) {
  std::string d;
  auto field = [&](const char* name, bool same) {
    if (!same) d += std::string(d.empty() ? "" : ", ") + name;
  };
  field("title", want.BlogTitle == got.BlogTitle);
  field("text", want.BlogText == got.BlogText);
  field("date", want.BlogDateTime == got.BlogDateTime);
  field("page type", want.BlogPageType == got.BlogPageType);
  field("page name", want.BlogPageName == got.BlogPageName);
  field("teaser", want.BlogTeaser == got.BlogTeaser);
  field("category", want.BlogCategory == got.BlogCategory);
  return d;
}

}  // namespace

// The braces fill each row by position, so the order of the columns in the query must match the
// order of the row's fields. SQLite reads a NULL as 0, which the checks treat as no version.
PageRows ReadRowCrcs(const fs::path& blog) {
  // Opened for writing although it only reads: a killed run may leave a journal, and SQLite must
  // be able to roll it back before the rows can be read. Without the create flag, a missing blog
  // throws instead of becoming an empty one.
  SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
  SQLite::Statement q(db,
                      "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages");
  PageRows rows;
  while (q.executeStep())
    rows[q.getColumn(0).getString()] = {q.getColumn(1).getInt(), q.getColumn(2).getInt(),
                                        q.getColumn(3).getInt()};
  return rows;
}

std::vector<std::string> CheckBlogFile(const fs::path& home, const fs::path& blog,
                                       const std::map<int32_t, BlogRec>& entries) {
  std::vector<std::string> problems;
  try {
    // Collects the errors that opening reports, so that they become problems here.
    ScriptedPrompt prompt;
    BlogDb db(home);
    db.OpenBlogFile(blog, prompt);
    for (const std::string& e : prompt.errors) problems.push_back("opening the blog said: " + e);
    // SQLite answers with a single row "ok", or with a row for each fault it finds.
    SQLite::Statement check(RawDb(db), "PRAGMA integrity_check");
    while (check.executeStep()) {
      std::string verdict = check.getColumn(0).getString();
      if (verdict != "ok") problems.push_back("integrity_check: " + verdict);
    }
    std::map<int32_t, BlogRec> found;
    for (BlogRec& e : ReadAllEntries(RawDb(db))) found.emplace(e.BlogKey, std::move(e));
    for (const auto& [key, want] : entries) {
      auto it = found.find(key);
      if (it == found.end()) {
        problems.push_back("entry " + std::to_string(key) + " is lost");
        continue;
      }
      std::string d = EntryDifference(want, it->second);
      if (!d.empty()) problems.push_back("entry " + std::to_string(key) + " differs in " + d);
      // Entries that were matched are taken out, so whatever remains in found has no counterpart
      // in the test's copy.
      found.erase(it);
    }
    for (const auto& [key, e] : found)
      problems.push_back("entry " + std::to_string(key) + " appeared from nowhere");
  } catch (const std::exception& e) {
    // A blog that cannot be opened or read is a result to report. Problems found before the
    // exception stay in the list.
    problems.push_back(std::string("the blog does not open: ") + e.what());
  }
  return problems;
}

// Works in one direction: a row with 0 claims nothing, and a file that no row claims is no
// problem, since a publishing run may be killed between sending a file and recording it. What may
// not happen is a row that keeps naming the old version once the file holds other bytes.
std::vector<std::string> CheckPublishedRows(const PageRows& rows, const fs::path& destination) {
  std::vector<std::string> problems;
  for (const auto& [name, row] : rows) {
    if (row.existing == 0 || HoldsVersion(destination / name, row.existing)) continue;
    problems.push_back(name + ": its row says version " + Hex(row.existing) +
                       " is published, the destination holds " + Holds(destination / name));
  }
  return problems;
}

// For a completed generation. Each page needs a file with its fresh version and a local checksum
// that agrees; the file is tested first, so a page yields one problem at most.
std::vector<std::string> CheckOutputFolder(const PageRows& rows, const fs::path& output) {
  std::vector<std::string> problems;
  std::set<std::string> claimed;
  for (const auto& [name, row] : rows) {
    // Not claimed, so a file still lying under this name is reported by the loop below, such as
    // the old page of a renamed article.
    if (row.fresh == 0) continue;
    claimed.insert(name);
    if (!HoldsVersion(output / name, row.fresh))
      problems.push_back(name + ": its row says version " + Hex(row.fresh) +
                         " was generated, the output folder holds " + Holds(output / name));
    else if (row.local != row.fresh)
      problems.push_back(name + ": its row says version " + Hex(row.local) +
                         " was written into the output folder, not " + Hex(row.fresh));
  }
  for (const std::string& name : FilesIn(output))
    if (!claimed.count(name))
      problems.push_back(name + ": in the output folder (" + Holds(output / name) +
                         ") but no row says it was generated");
  return problems;
}

// For a completed publication. The rows must show nothing left to send or delete, and the folders
// must also match byte for byte, which catches rows that were updated without the file.
std::vector<std::string> CheckDestination(const PageRows& rows, const fs::path& output,
                                          const fs::path& destination) {
  std::vector<std::string> problems;
  for (const auto& [name, row] : rows) {
    if (row.fresh == 0)
      problems.push_back(name + ": still an orphan after publishing (published version " +
                         Hex(row.existing) + ")");
    else if (row.existing != row.fresh)
      problems.push_back(name + ": version " + Hex(row.fresh) + " still to publish (row says " +
                         Hex(row.existing) + ")");
  }
  for (std::string& p : CompareFolders(output, destination)) problems.push_back(std::move(p));
  return problems;
}

// Goes both ways, finding files that are missing or differ and then files that should not be
// there. Contents are compared in full; the checksums serve the messages.
std::vector<std::string> CompareFolders(const fs::path& expected, const fs::path& actual) {
  std::vector<std::string> problems;
  std::set<std::string> want = FilesIn(expected), got = FilesIn(actual);
  for (const std::string& name : want) {
    if (!got.count(name))
      problems.push_back(name + ": missing from " + actual.string());
    else if (ReadFileBytes(expected / name) != ReadFileBytes(actual / name))
      problems.push_back(name + ": " + actual.string() + " holds " + Holds(actual / name) +
                         ", not " + Holds(expected / name));
  }
  for (const std::string& name : got)
    if (!want.count(name))
      problems.push_back(name + ": in " + actual.string() + " (" + Holds(actual / name) +
                         ") but not in " + expected.string());
  return problems;
}

}  // namespace lark::test
