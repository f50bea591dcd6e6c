// Extraction of the package's attached files into the output folder, tracked in
// tblPages by the same rules as every generated page:
//   PageCRCNew      the version this run produced;
//   PageCRCExisting the version last published (0: never);
//   PageCRCLocal    the version last written into the output folder.
// A file counts as changed while it differs from its published version, so an
// unpublished file is reported on every run; a file missing from the output folder is
// put back without being counted.
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <system_error>

#include "app/core/safe_name.h"
#include "store/crc32.h"
#include "store/text_cut.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPageKeySize = 120;

struct PageRow {
  int32_t existing = 0;
  int32_t fresh = 0;
  int32_t local = 0;
};

std::optional<PageRow> FindPageRow(SQLite::Database& db, const std::string& key) {
  SQLite::Statement q(db,
                      "SELECT PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages "
                      "WHERE PageKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return PageRow{q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getInt()};
}

void UpdatePageRow(SQLite::Database& db, const std::string& key, const PageRow& row) {
  SQLite::Statement u(db,
                      "UPDATE tblPages SET PageCRCExisting = ?, PageCRCNew = ?, "
                      "PageCRCLocal = ? WHERE PageKey = ?");
  u.bind(1, row.existing);
  u.bind(2, row.fresh);
  u.bind(3, row.local);
  u.bind(4, key);
  u.exec();
}

void InsertPageRow(SQLite::Database& db, const std::string& key, const PageRow& row) {
  SQLite::Statement i(db,
                      "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, "
                      "PageCRCLocal) VALUES (?, ?, ?, ?)");
  i.bind(1, key);
  i.bind(2, row.existing);
  i.bind(3, row.fresh);
  i.bind(4, row.local);
  i.exec();
}

// The blog's own picture or extra file of that name (letter case ignored).
bool BlogHasPictureOrFile(SQLite::Database& db, const std::string& name) {
  SQLite::Statement p(db,
                      "SELECT 1 FROM tblPictures WHERE BlogPictureName = ? COLLATE NOCASE "
                      "UNION ALL "
                      "SELECT 1 FROM tblFiles WHERE BlogFileName = ? COLLATE NOCASE LIMIT 1");
  p.bind(1, name);
  p.bind(2, name);
  return p.executeStep();
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

int ExtractTemplateFiles(const TemplatePackage& package, SQLite::Database& db,
                         const fs::path& outputFolder, Log& log, Prompt& prompt) {
  int changed = 0;
  log.plain("Processing Template Package...");
  for (const std::string& line : package.lines) {
    std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
    if (!file) continue;
    const std::string& name = file->name;
    if (!IsSafeLeafName(name)) {
      log.red("*** Error: template file name \"" + name +
              "\" is not a plain file name; it is not extracted ***");
      continue;
    }
    log.plain("...Extracting Template File " + name);
    if (BlogHasPictureOrFile(db, name)) {
      log.plain("...Note: Template file " + name + " is overriden by Pictures or Files");
      continue;
    }
    const std::string bytes = HexToBytes(file->hex);
    const int32_t crc = CalculateCRC32String(bytes);
    const std::string key = CutToChars(name, kPageKeySize);
    const fs::path target = outputFolder / name;
    auto writeReported = [&] {
      if (!HexToFile(file->hex, target))
        prompt.error("Error extracting " + name + " from template package. Sorry.");
    };

    if (std::optional<PageRow> row = FindPageRow(db, key)) {
      row->fresh = crc;
      bool differs = row->existing != crc;
      if (differs) {
        row->local = crc;
        log.plain("... " + name + " has changes.");
        ++changed;
      }
      UpdatePageRow(db, key, *row);
      if (differs) writeReported();
    } else {
      log.plain("..." + name + " is new.");
      ++changed;
      InsertPageRow(db, key, PageRow{0, crc, crc});
      writeReported();
    }

    // Put back a file that is missing or was written from another version.
    std::optional<PageRow> row = FindPageRow(db, key);
    if (row && row->local == crc && FileExists(target)) continue;
    HexToFile(file->hex, target);
    if (row) {
      row->local = crc;
      UpdatePageRow(db, key, *row);
    }
  }
  log.plain("Processing Template Package complete...");
  return changed;
}

void ExtractTemplateFiles(const TemplatePackage& package, SQLite::Database& db,
                          TrackedFiles& out, Log& log, Prompt& prompt) {
  log.plain("Processing Template Package...");
  for (const std::string& line : package.lines) {
    std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
    if (!file) continue;
    const std::string& name = file->name;
    if (!IsSafeLeafName(name)) {
      log.red("*** Error: template file name \"" + name +
              "\" is not a plain file name; it is not extracted ***");
      continue;
    }
    log.plain("...Extracting Template File " + name);
    if (BlogHasPictureOrFile(db, name)) {
      log.plain("...Note: Template file " + name + " is overriden by Pictures or Files");
      continue;
    }
    // Content that does not decode has no version to claim: no row says it was made.
    std::optional<std::string> bytes = DecodeHex(file->hex);
    if (!bytes ||
        out.TrackFile(name, CalculateCRC32String(*bytes), [&] { return *bytes; },
                      TrackCounter::Files) == TrackOutcome::Failed)
      prompt.error("Error extracting " + name + " from template package. Sorry.");
  }
  log.plain("Processing Template Package complete...");
}

}  // namespace lark
