/*
 * Ties each entry's key to the one outside identifier it was imported under. The lookups answer
 * none while the table is missing, but RecordEntrySource does not test for it, so
 * EnsureEntrySourceTable has to run first. FindImportedEntry skips rows whose entry is gone from
 * tblBlog, while EntrySourceId reads the row alone and still reports them.
 */
#include "store/entry_sources.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace lark {

namespace {

bool TableExists(StoreHandle db) {
  return db.sqlite().tableExists("tblEntrySource");
}

}  // namespace

void EnsureEntrySourceTable(StoreHandle db) {
  db.sqlite().exec(
      "CREATE TABLE IF NOT EXISTS tblEntrySource (BlogKey INTEGER PRIMARY KEY, SourceId TEXT)");
  db.sqlite().exec(
      "CREATE UNIQUE INDEX IF NOT EXISTS tblEntrySource_SourceId ON tblEntrySource (SourceId)");
}

std::optional<int32_t> FindImportedEntry(StoreHandle db, const std::string& sourceId) {
  if (!TableExists(db)) return std::nullopt;
  SQLite::Statement q(db,
                      "SELECT s.BlogKey FROM tblEntrySource s JOIN tblBlog b ON b.BlogKey = s.BlogKey "
                      "WHERE s.SourceId = ?");
  q.bind(1, sourceId);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getInt();
}

void RecordEntrySource(StoreHandle db, int32_t blogKey, const std::string& sourceId) {
  // An identifier left behind by a removed entry gives way to the entry that now holds it.
  SQLite::Statement drop(db, "DELETE FROM tblEntrySource WHERE SourceId = ? OR BlogKey = ?");
  // Both columns are unique, so an old row clashing on either would make the insert fail. With
  // rows (3, a) and (5, b), recording b for 3 deletes both and leaves (3, b).
  drop.bind(1, sourceId);
  drop.bind(2, blogKey);
  drop.exec();
  SQLite::Statement ins(db, "INSERT INTO tblEntrySource (BlogKey, SourceId) VALUES (?, ?)");
  ins.bind(1, blogKey);
  ins.bind(2, sourceId);
  ins.exec();
}

std::optional<std::string> EntrySourceId(StoreHandle db, int32_t blogKey) {
  if (!TableExists(db)) return std::nullopt;
  SQLite::Statement q(db, "SELECT SourceId FROM tblEntrySource WHERE BlogKey = ?");
  q.bind(1, blogKey);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getString();
}

}  // namespace lark
