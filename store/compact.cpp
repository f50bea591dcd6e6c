#include "store/compact.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "store/blog_db.h"
#include "store/blog_lock.h"
#include "store/compact_copy.h"
#include "store/replacement_file.h"

namespace lark {

namespace fs = std::filesystem;

std::string IntegrityFindings(const fs::path& file) { return CheckFindings(file, "integrity_check"); }

std::string CheckFindings(const fs::path& file, const std::string& pragma) {
  SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
  // Another program may be writing the file (the blog itself is checked before a backup).
  db.setBusyTimeout(5000);
  SQLite::Statement check(db, "PRAGMA " + pragma);
  std::string findings;
  // A sound file yields the single row "ok", which is skipped, so an empty result means no
  // findings.
  while (check.executeStep()) {
    const std::string line = check.getColumn(0).getString();
    if (line == "ok") continue;
    if (!findings.empty()) findings += "; ";
    findings += line;
  }
  return findings;
}

namespace {

void CompactInto(const fs::path& blogFile, Status& status, const std::atomic<bool>* stop) {
  RemoveLeftoverReplacements(blogFile);
  ReplacementFile copy(blogFile, "compact");
  WriteCompactedCopy(blogFile, copy.path(), status, stop);
  const std::string findings = IntegrityFindings(copy.path());
  if (!findings.empty()) throw LarkError("the compacted copy is damaged: " + findings);
  copy.replace(blogFile, blogFile);
}

}  // namespace

void CompactBlog(BlogDb& blog, Prompt& prompt, Status& status, const std::atomic<bool>* stop) {
  if (!blog.isOpen()) throw LarkError("No blog is open");
  const fs::path blogFile = blog.path();
  // Declared outside the try block so that the lock lasts until the function returns, after the
  // blog has been opened again.
  std::optional<BlogLock> lock;
  try {
    lock.emplace(blogFile);
    RefuseReadOnlyBlog(lock->target());
  } catch (const LarkError& e) {
    throw LarkError(std::string("Operation CompactDatabase failed: ") + e.what());
  }

  blog.CloseBlogFile();
  std::string failure;
  try {
    CompactInto(lock->target(), status, stop);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  blog.OpenBlogFile(blogFile, prompt);
  // A stop arrives as an ordinary error and is told from a failure by its exact text, so
  // CompactInto must let that message through unchanged.
  if (failure == kCompactionStopped)
    throw JobStopped("nothing was compacted; the blog file is as it was.");
  if (!failure.empty()) throw LarkError("Operation CompactDatabase failed: " + failure);
  prompt.information("File compress was successfully.");
}

}  // namespace lark
