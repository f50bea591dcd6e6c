#include "store/generation_mark.h"

#include <SQLiteCpp/Statement.h>

#include <string>

namespace lark {

std::optional<int64_t> UnfinishedGenerationSince(StoreHandle db) {
  SQLite::Statement q(db, "PRAGMA user_version");
  if (!q.executeStep()) return std::nullopt;
  const auto since = static_cast<uint32_t>(q.getColumn(0).getInt());
  if (since == 0) return std::nullopt;
  return static_cast<int64_t>(since);
}

void MarkGenerationUnfinished(StoreHandle db, int64_t since) {
  // The header holds a signed 32-bit number; the bits are those of the unsigned time.
  const auto bits = static_cast<int32_t>(static_cast<uint32_t>(since == 0 ? 1 : since));
  db.sqlite().exec("PRAGMA user_version = " + std::to_string(bits));
}

void ClearUnfinishedGeneration(StoreHandle db) { db.sqlite().exec("PRAGMA user_version = 0"); }

}  // namespace lark
