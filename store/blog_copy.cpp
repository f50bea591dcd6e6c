/*
 * Copies the open blog's whole file and picks its newest article, both through the connection that
 * StoreHandle lends, so both throw when no blog is open.
 */
#include "store/store_handle.h"
#include "store/blog_copy.h"

#include <SQLiteCpp/Statement.h>

#include <system_error>

#include "base/errors.h"
#include "store/display_order.h"
#include "store/entries.h"

namespace lark {

namespace fs = std::filesystem;

void WriteBlogCopy(BlogDb& blog, const fs::path& target) {
  std::error_code ec;
  // VACUUM INTO refuses a target that already has content, so the earlier copy goes first. A
  // removal that fails shows up as that statement's error.
  fs::remove(target, ec);
  try {
    // One statement copies a consistent state of the file, whatever the journal holds.
    SQLite::Statement copy(StoreHandle(blog), "VACUUM INTO ?");
    copy.bind(1, target.string());
    copy.exec();
  } catch (const std::exception& e) {
    throw LarkError("Cannot copy the blog to " + target.string() + ": " + e.what());
  }
}

std::optional<BlogRec> NewestArticle(BlogDb& blog) {
  SQLite::Statement q(StoreHandle(blog),
                      std::string("SELECT BlogKey FROM tblBlog WHERE BlogPageType = ? ORDER BY ") +
                          kEntryDisplayOrder + " LIMIT 1");
  q.bind(1, static_cast<int>(kArticlePage));
  if (!q.executeStep()) return std::nullopt;
  return ReadEntry(StoreHandle(blog), q.getColumn(0).getInt());
}

}  // namespace lark
