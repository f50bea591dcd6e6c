/*
 * Answers with one query over entries and categories that stops at the first match.
 */
#include "store/page_names.h"

#include <SQLiteCpp/Statement.h>

namespace lark {

bool PageNameInUse(StoreHandle db, const std::string& name, int32_t ownEntry, int32_t ownCategory) {
  // Each half leaves out its own table's key, since an entry and a category may share a number.
  SQLite::Statement q(db,
                      "SELECT 1 FROM tblBlog WHERE BlogPageName = ?1 COLLATE NOCASE AND BlogKey <> ?2 "
                      "UNION ALL SELECT 1 FROM tblCategory WHERE CategoryName = ?1 COLLATE NOCASE "
                      "AND CategoryKey <> ?3 LIMIT 1");
  q.bind(1, name);
  q.bind(2, ownEntry);
  q.bind(3, ownCategory);
  return q.executeStep();
}

}  // namespace lark
