#include "store/compact.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <system_error>

#include "base/errors.h"
#include "store/blog_db.h"
#include "store/compact_copy.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// Throws LarkError with SQLite's findings when the copy is not sound.
void CheckCopy(const fs::path& copy) {
  SQLite::Database db(copy.string(), SQLite::OPEN_READONLY);
  SQLite::Statement check(db, "PRAGMA integrity_check");
  std::string findings;
  while (check.executeStep()) {
    const std::string line = check.getColumn(0).getString();
    if (line == "ok") continue;
    if (!findings.empty()) findings += "; ";
    findings += line;
  }
  if (!findings.empty()) throw LarkError("the compacted copy is damaged: " + findings);
}

void CompactInto(const fs::path& blogFile, const fs::path& copy, Status& status,
                 const std::atomic<bool>* stop) {
  std::error_code ec;
  // A copy left by an earlier run that stopped is not ours to keep.
  fs::remove(copy, ec);
  WriteCompactedCopy(blogFile, copy, status, stop);
  CheckCopy(copy);
  fs::rename(copy, blogFile, ec);
  if (ec) throw LarkError("cannot replace " + blogFile.string() + ": " + ec.message());
}

}  // namespace

void CompactBlog(BlogDb& blog, Prompt& prompt, Status& status, const std::atomic<bool>* stop) {
  if (!blog.isOpen()) throw LarkError("No blog is open");
  const fs::path blogFile = blog.path();
  fs::path copy = blogFile;
  copy += ".tmp";

  blog.CloseBlogFile();
  std::string failure;
  try {
    CompactInto(blogFile, copy, status, stop);
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(copy, ec);
    failure = e.what();
  }
  blog.OpenBlogFile(blogFile, prompt);
  if (failure == kCompactionStopped)
    throw LarkError("Compact Blog was stopped; the blog file is as it was.");
  if (!failure.empty()) throw LarkError("Operation CompactDatabase failed: " + failure);
  prompt.information("File compress was successfully.");
}

}  // namespace lark
