// One entry (or, in the editor, one category) in transit between the tables and the
// windows. Fields carry the names of the tblBlog columns.
#pragma once
#include <cstdint>
#include <string>

#include "base/date_time.h"

namespace lark {

enum BlogPageTypeValue : int32_t {
  kBlogEntry = 0,
  kArticlePage = 1,
  kStaticPage = 2,
  kHiddenPage = 3,
  kHomePage = 4,
  kRecentEntriesPage = 5,
  kRedirectPage = 6,
  kFreeFormatPage = 7,
};

struct BlogRec {
  int32_t BlogKey = 0;
  DateTime BlogDateTime;
  std::string BlogTitle;
  std::string BlogText;
  int32_t BlogCategory = -1;
  std::string BlogCoolURL;
  int32_t BlogPageType = kBlogEntry;
  std::string BlogPageName;
  std::string BlogKeywords;
  std::string BlogTeaser;
  std::string BlogSidebar;
  std::string BlogExtra1;
  std::string BlogExtra2;
  std::string BlogTitle1;
  std::string BlogTitle2;
  std::string BlogMetaDesc;
  int32_t BlogCategory2 = -1;
  int32_t BlogCategory3 = -1;

  bool operator==(const BlogRec&) const = default;
};

}  // namespace lark
