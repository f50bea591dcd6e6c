/*
 * Copies rows of tblBlog into tblEntryVersions before they are overwritten or removed, and puts
 * such copies back. KeepEntryVersion has to run before the write it guards, because it copies the
 * row still standing in tblBlog; it creates the table when the first version is kept and trims the
 * entry's history after each one. The reading functions go through Query, which finds nothing
 * while the table is missing. RestoreEntryVersion joins both directions in one transaction.
 */
#include "store/entry_versions.h"

#include <SQLiteCpp/Statement.h>

#include <string>

#include "store/blog_schema.h"
#include "store/entries.h"
#include "store/step_transaction.h"

namespace lark {

namespace {

constexpr char kTable[] = "tblEntryVersions";

// tblBlog's columns but its key, in its order: a version holds them as they were stored.
constexpr char kEntryFields[] =
    "BlogDateTime, BlogTitle, BlogText, BlogCategory, BlogCoolURL, BlogPageType, "
    "BlogPageName, BlogKeywords, BlogTeaser, BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, "
    "BlogTitle2, BlogMetaDesc, BlogCategory2, BlogCategory3";

bool HasVersions(SQLite::Database& db) { return TableExists(db, kTable); }

// The columns ReadEntryRow reads, with the entry's key in BlogKey's place, then the
// version's own.
std::string VersionSelect() {
  // The order is a contract with ReadVersionRow: the key and the 17 names of kEntryFields fill
  // columns 0 to 17, so the version's own columns are 18, 19 and 20. A field added to kEntryFields
  // shifts those three.
  return std::string("SELECT VersionEntryKey, ") + kEntryFields +
         ", VersionKey, VersionTime, VersionRemoved FROM " + kTable;
}

EntryVersion ReadVersionRow(SQLite::Statement& q) {
  EntryVersion v;
  v.entry = ReadEntryRow(q);
  v.entryKey = v.entry.BlogKey;
  v.key = q.getColumn(18).getInt64();
  // A time that cannot be parsed becomes a default DateTime, so the version is still listed.
  v.replacedAt = DateTime::fromStorage(q.getColumn(19).getString()).value_or(DateTime{});
  v.removed = q.getColumn(20).getInt() != 0;
  return v;
}

std::vector<EntryVersion> Query(SQLite::Database& db, const std::string& where, int64_t value) {
  std::vector<EntryVersion> out;
  if (!HasVersions(db)) return out;
  SQLite::Statement q(db, VersionSelect() + " " + where);
  // SQLite refuses to bind a parameter the statement lacks, so value is ignored when the clause
  // has no placeholder, as in RemovedEntries.
  if (where.find('?') != std::string::npos) q.bind(1, value);
  while (q.executeStep()) out.push_back(ReadVersionRow(q));
  return out;
}

// Applies each limit on its own; zero or less turns that limit off. With perEntry 3 and versions
// 4, 7, 9, 12 and 15, the newest three stay and 4 and 7 go.
void TrimEntry(SQLite::Database& db, int32_t entryKey, const DateTime& now, const VersionLimits& limits) {
  if (limits.perEntry > 0) {
    SQLite::Statement s(db, std::string("DELETE FROM ") + kTable +
                                " WHERE VersionEntryKey = ? AND VersionKey NOT IN (SELECT VersionKey FROM " +
                                kTable + " WHERE VersionEntryKey = ? ORDER BY VersionKey DESC LIMIT ?)");
    s.bind(1, entryKey);
    s.bind(2, entryKey);
    s.bind(3, limits.perEntry);
    s.exec();
  }
  if (limits.days > 0) {
    // With days 30 and today as day 1000, versions from before day 970 go. VersionTime was written
    // with toStorage too, so both sides of the comparison have the same form.
    const std::string oldest = DateTime::fromDayNumber(now.dayNumber() - limits.days).toStorage();
    SQLite::Statement s(db, std::string("DELETE FROM ") + kTable + " WHERE VersionEntryKey = ? AND VersionTime < ?");
    s.bind(1, entryKey);
    s.bind(2, oldest);
    s.exec();
  }
}

}  // namespace

const TableDef& VersionsTableDef() {
  static const TableDef def = [] {
    TableDef t{kTable,
               {{"VersionKey", FieldType::AutoInc},
                {"VersionEntryKey", FieldType::Integer},
                {"VersionTime", FieldType::DateTime},
                {"VersionRemoved", FieldType::Integer}},
               {{"tblEntryVersions_EntryKey", "VersionEntryKey, VersionKey", false}}};
    const TableDef& blog = BlogTableDef();
    // Starts at 1 to leave out the blog's own key, whose place VersionEntryKey takes. The other
    // columns follow BlogTableDef, and kEntryFields has to name the same ones.
    for (std::size_t i = 1; i < blog.fields.size(); ++i) t.fields.push_back(blog.fields[i]);
    return t;
  }();
  return def;
}

VersionLimits VersionLimitsOf(const BlogOptionsRec& options) {
  return {options.VersionsPerEntry, options.VersionDays};
}

// A null next means the entry is about to be removed. Returns true only when a version was stored:
// a missing entry, an unchanged save or a perEntry of zero or less gives false.
bool KeepEntryVersion(StoreHandle handle, int32_t entryKey, const BlogRec* next, const DateTime& now,
                      const VersionLimits& limits) {
  SQLite::Database& db = handle.sqlite();
  const std::optional<BlogRec> stored = ReadEntry(db, entryKey);
  if (!stored) return false;
  if (next) {
    BlogRec same = *next;
    // The caller's record may carry another key, which alone would make equal contents look
    // changed.
    same.BlogKey = entryKey;
    if (same == *stored) return false;
  }
  // None to keep: saves replace and removals delete as they did before history was kept.
  if (limits.perEntry <= 0) return false;
  if (!HasVersions(db)) CreateTable(db, VersionsTableDef());
  // Copies from table to table inside SQLite, so a compressed text keeps its stored bytes.
  SQLite::Statement s(db, std::string("INSERT INTO ") + kTable +
                              " (VersionEntryKey, VersionTime, VersionRemoved, " + kEntryFields + ") SELECT BlogKey, ?, ?, " +
                              kEntryFields + " FROM tblBlog WHERE BlogKey = ?");
  s.bind(1, now.toStorage());
  s.bind(2, next ? 0 : 1);
  s.bind(3, entryKey);
  s.exec();
  TrimEntry(db, entryKey, now, limits);
  return true;
}

std::vector<EntryVersion> ListEntryVersions(StoreHandle db, int32_t entryKey) {
  return Query(db.sqlite(), "WHERE VersionEntryKey = ? ORDER BY VersionKey DESC", entryKey);
}

std::optional<EntryVersion> ReadEntryVersion(StoreHandle db, int64_t versionKey) {
  auto found = Query(db.sqlite(), "WHERE VersionKey = ?", versionKey);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Goes by absence from tblBlog, not by VersionRemoved, and gives one version per missing entry: if
// entry 5 is gone and has versions 3 and 8, only 8 is returned.
std::vector<EntryVersion> RemovedEntries(StoreHandle db) {
  return Query(db.sqlite(),
               std::string("WHERE VersionKey IN (SELECT max(VersionKey) FROM ") + kTable +
                   " WHERE VersionEntryKey NOT IN (SELECT BlogKey FROM tblBlog) GROUP BY VersionEntryKey)"
                   " ORDER BY VersionKey DESC",
               0);
}

// Gives the entry its old key when that is free; otherwise BlogKey is left out and SQLite assigns
// one. Opens no transaction of its own, although it may write to two tables.
int32_t RestoreRemovedEntry(StoreHandle handle, const EntryVersion& version) {
  SQLite::Database& db = handle.sqlite();
  const bool keyFree = !ReadEntry(db, version.entryKey);
  // The stored bytes go back as they are: nothing is decoded and written again.
  SQLite::Statement s(db, std::string("INSERT INTO tblBlog (") + (keyFree ? "BlogKey, " : "") + kEntryFields +
                              ") SELECT " + (keyFree ? "VersionEntryKey, " : "") + kEntryFields + " FROM " + kTable +
                              " WHERE VersionKey = ?");
  s.bind(1, version.key);
  s.exec();
  const auto key = static_cast<int32_t>(db.getLastInsertRowid());
  if (key != version.entryKey) {
    // Under its new key the history stays the entry's.
    SQLite::Statement move(db, std::string("UPDATE ") + kTable + " SET VersionEntryKey = ? WHERE VersionEntryKey = ?");
    move.bind(1, key);
    move.bind(2, version.entryKey);
    move.exec();
  }
  return key;
}

std::optional<int32_t> RestoreEntryVersion(StoreHandle db, int64_t versionKey, const DateTime& now,
                                           const VersionLimits& limits) {
  // Read into memory before anything is written, because KeepEntryVersion may trim this very row:
  // with perEntry 3, restoring the oldest of three versions deletes it from the table, yet its
  // contents still reach UpdateEntry.
  const std::optional<EntryVersion> version = ReadEntryVersion(db, versionKey);
  if (!version) return std::nullopt;
  StepTransaction tx(db);
  int32_t key = version->entryKey;
  if (ReadEntry(db, key)) {
    BlogRec rec = version->entry;
    rec.BlogKey = key;
    // The present state becomes a version first, so a restore can itself be undone as long as the
    // limits keep versions.
    KeepEntryVersion(db, key, &rec, now, limits);
    UpdateEntry(db, rec);
  } else {
    key = RestoreRemovedEntry(db, *version);
  }
  tx.commit();
  return key;
}

void TrimAllEntryVersions(StoreHandle handle, const DateTime& now, const VersionLimits& limits) {
  SQLite::Database& db = handle.sqlite();
  if (!HasVersions(db)) return;
  std::vector<int32_t> keys;
  // Keys come from the version table, so removed entries are trimmed too. They are collected first
  // so that no row is deleted while this query is still stepping through the table.
  SQLite::Statement q(db, std::string("SELECT DISTINCT VersionEntryKey FROM ") + kTable);
  while (q.executeStep()) keys.push_back(q.getColumn(0).getInt());
  for (int32_t key : keys) TrimEntry(db, key, now, limits);
}

}  // namespace lark
