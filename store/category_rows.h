// The rows of tblCategory as pages, lists and the category editor read them: one column
// list and one reader for the table.
#pragma once
#include "store/store_handle.h"
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lark {

// The texts of one category row.
struct CategoryRow {
  int32_t CategoryKey = 0;
  std::string CategoryTitle;
  std::string CategoryName;
  std::string CategoryText;
  std::string CategoryKeywords;
  std::string CategoryTeaser;
  std::string CategorySidebar;
  std::string CategoryExtra1;
  std::string CategoryExtra2;
  std::string CategoryTitle1;
  std::string CategoryTitle2;
  std::string CategoryMetaDesc;
};

// Every row in CategoryKey order.
std::vector<CategoryRow> ReadCategoryRows(StoreHandle db);
std::optional<CategoryRow> ReadCategoryRow(StoreHandle db, int32_t key);

}  // namespace lark
