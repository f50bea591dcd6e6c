// A row of tblOptions that the program keeps for itself rather than as an option of the
// dialogs (the file version, the last published destination, the last due check),
// written in place of the row of its key. The caller's transaction holds the two steps.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lark {

struct OptionRowFields {
  std::optional<std::string> value = std::nullopt;  // OptionValue, NULL when absent
  std::optional<int64_t> integer = std::nullopt;    // OptionInteger, NULL when absent
  std::optional<std::string> memo = std::nullopt;   // OptionMemo, stored as long texts are; NULL when absent
};

void ReplaceOptionRow(SQLite::Database& db, int key, const std::string& name,
                      const OptionRowFields& fields);

}  // namespace lark
