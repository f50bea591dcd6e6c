/*
 * Loads the remembered picture copies into a map and later writes back only the differences. The
 * caller keeps the map it loaded and passes it as the earlier state, which is compared with the
 * new one instead of reading the table again.
 */
#include "store/picture_copy_memory.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "store/step_transaction.h"

namespace lark {

namespace {
// Used only for the existence check; the SQL texts spell the name out and must be changed with it.
constexpr const char* kTable = "tblPictureCopies";
}  // namespace

PictureCopyRows ReadPictureCopyRows(StoreHandle db) {
  PictureCopyRows rows;
  // Preparing the SELECT would throw without the table.
  if (!db.sqlite().tableExists(kTable)) return rows;
  SQLite::Statement q(db,
                      "SELECT CopyKey, Recipe, CopyCRC, CopyWidth, CopyHeight, Note "
                      "FROM tblPictureCopies");
  while (q.executeStep()) {
    PictureCopyRow& row = rows[q.getColumn(0).getString()];
    row.recipe = q.getColumn(1).getInt();
    row.crc = q.getColumn(2).getInt();
    row.width = q.getColumn(3).getInt();
    row.height = q.getColumn(4).getInt();
    row.note = q.getColumn(5).getString();
  }
  return rows;
}

void SavePictureCopyRows(StoreHandle db, const PictureCopyRows& before, const PictureCopyRows& keep) {
  if (before == keep) return;
  StepTransaction tx(db);
  // Must run before the statements below are prepared, since preparing them needs the table.
  db.sqlite().exec(
      "CREATE TABLE IF NOT EXISTS tblPictureCopies (CopyKey TEXT PRIMARY KEY, Recipe INTEGER, "
      "CopyCRC INTEGER, CopyWidth INTEGER, CopyHeight INTEGER, Note TEXT)");
  SQLite::Statement drop(db, "DELETE FROM tblPictureCopies WHERE CopyKey = ?");
  for (const auto& [key, row] : before) {
    if (keep.count(key)) continue;
    drop.bind(1, key);
    drop.exec();
    drop.reset();
  }
  SQLite::Statement put(db,
                        "INSERT OR REPLACE INTO tblPictureCopies (CopyKey, Recipe, CopyCRC, "
                        "CopyWidth, CopyHeight, Note) VALUES (?, ?, ?, ?, ?, ?)");
  for (const auto& [key, row] : keep) {
    auto was = before.find(key);
    // If before holds a and b, and keep holds an altered b and a new c, then a is deleted and b
    // and c are written.
    if (was != before.end() && was->second == row) continue;
    put.bind(1, key);
    put.bind(2, row.recipe);
    put.bind(3, row.crc);
    put.bind(4, row.width);
    put.bind(5, row.height);
    put.bind(6, row.note);
    put.exec();
    put.reset();
  }
  tx.commit();
}

}  // namespace lark
