/*
 * Replaces a row of tblOptions by deleting the key's row and inserting a new one, so nothing of
 * the old row survives.
 */
#include "store/option_row.h"

#include <SQLiteCpp/Statement.h>

#include "store/field_codec.h"

namespace lark {

void ReplaceOptionRow(SQLite::Database& db, int key, const std::string& name,
                      const OptionRowFields& fields) {
  SQLite::Statement del(db, "DELETE FROM tblOptions WHERE OptionKey = ?");
  del.bind(1, key);
  del.exec();
  SQLite::Statement ins(db,
                        "INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, "
                        "OptionInteger, OptionMemo) VALUES (?, ?, ?, ?, ?)");
  ins.bind(1, key);
  ins.bind(2, name);
  // A bind with only an index stores NULL, which keeps an absent field distinct from an empty text
  // or 0.
  if (fields.value) ins.bind(3, *fields.value); else ins.bind(3);
  if (fields.integer) ins.bind(4, *fields.integer); else ins.bind(4);
  if (fields.memo) BindMemo(ins, 5, *fields.memo); else ins.bind(5);
  ins.exec();
}

}  // namespace lark
