#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <system_error>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "base/text.h"
#include "store/blog_db.h"
#include "store/blog_lock.h"
#include "store/compact.h"
#include "store/compact_copy.h"
#include "store/replacement_file.h"

namespace lark {

namespace fs = std::filesystem;

fs::path BackupCopyPath(const fs::path& folder, const fs::path& blogFile, int number) {
  fs::path name = blogFile.filename();
  name.replace_extension(".~" + std::to_string(number));
  return folder / name;
}

void RotateBackups(const fs::path& folder, const fs::path& blogFile, int keep) {
  std::error_code ec;
  keep = std::max(keep, 1);
  auto exists = [&](int n) { return fs::exists(BackupCopyPath(folder, blogFile, n), ec); };
  // Only a full set gives up its oldest copy, and then by the move onto it (copy 1 by
  // the new copy's rename): a run that stops on the way, or a set with a gap that
  // earlier runs left, never has fewer copies than before but the one that goes.
  bool full = keep <= kMostBackupsToKeep;
  if (full) {
    for (int n = kMostBackupsToKeep; n > keep; --n) fs::remove(BackupCopyPath(folder, blogFile, n), ec);
    for (int n = 1; n <= keep; ++n) full &= exists(n);
  }
  for (int k = keep - 1; k >= 1; --k) {
    if (!exists(k)) continue;
    // A rename over a copy that is to stay would lose it; such a move is passed over.
    if (exists(k + 1) && !(full && k + 1 == keep)) continue;
    fs::rename(BackupCopyPath(folder, blogFile, k), BackupCopyPath(folder, blogFile, k + 1), ec);
  }
}

namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != fs::path::preferred_separator)
    folder += fs::path::preferred_separator;
  return folder;
}

constexpr const char* kDamaged =
    "The blog file is damaged, so this backup was not kept and the earlier backups were left "
    "as they were. Close the blog and use Repair Blog to mend it. ";

// What SQLite's quick check finds in `file` (the first few findings, joined by "; ").
std::string QuickCheckFindings(const fs::path& file) { return CheckFindings(file, "quick_check(5)"); }

// Writes the new copy 1 under a name of its own, checks the blog and the copy, and only
// then rotates and gives it the name of copy 1, with the blog's mode: a copy that fails
// the check, or a run that stops on the way, leaves every earlier copy where it was.
void WriteNewestCopy(const fs::path& blogFile, const fs::path& folder, int keep, Status& status,
                     const std::atomic<bool>* stop) {
  const fs::path place = BackupCopyPath(folder, blogFile, 1);
  RemoveLeftoverReplacements(place);
  ReplacementFile copy(place, "backup");
  std::string findings;
  try {
    findings = QuickCheckFindings(blogFile);
  } catch (const SQLite::Exception& e) {
    findings = e.what();
  }
  if (findings.empty()) {
    WriteCompactedCopy(blogFile, copy.path(), status, stop);
    findings = IntegrityFindings(copy.path());
  }
  if (!findings.empty()) throw LarkError(kDamaged + ("SQLite found: " + findings));
  RotateBackups(folder, blogFile, keep);
  copy.replace(place, blogFile);
}

}  // namespace

bool BackupBlog(BlogDb& blog, BackupQuestions& questions, Prompt& prompt, Status& status,
                const std::atomic<bool>* stop) {
  if (!blog.isOpen()) throw LarkError("No blog is open");
  const std::string oldLocation = blog.options().BackupLocation;
  const int keep = blog.options().BackupsToKeep;

  BlogOptionsRec asked = blog.options();
  if (!questions.editBackup(asked)) return false;

  // Held from here until the blog is open again, so that no other command replaces the
  // file meanwhile. The blog was opened before the lock, and another command may have
  // replaced the file since: a write through that connection would go to the file that
  // was replaced (SQLite refuses it as read-only), so it is opened again under the lock.
  const fs::path blogFile = blog.path();
  BlogLock lock(blogFile);
  blog.CloseBlogFile();
  blog.OpenBlogFile(blogFile, prompt);
  BlogOptionsRec& options = blog.options();
  options.BackupLocation = asked.BackupLocation;
  options.BackupsToKeep = asked.BackupsToKeep;
  // An empty location would name the root folder; the option's default is meant.
  const std::string folder = WithTrailingSeparator(
      options.BackupLocation.empty() ? blog.programFolder().string() : options.BackupLocation);

  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      options.BackupLocation = oldLocation;
      options.BackupsToKeep = keep;
      prompt.information("File backup cancelled. Unable to create directory: " + folder);
      return false;
    }
  }
  if (!EqualsNoCase(options.BackupLocation, oldLocation) || options.BackupsToKeep != keep)
    blog.SaveOptions();

  // The number in force when the command started decides this rotation; a number
  // changed in the dialog applies from the next backup on.
  blog.CloseBlogFile();
  std::string failure;
  try {
    WriteNewestCopy(lock.target(), folder, keep, status, stop);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The blog is open again whatever happened to the copy.
  blog.OpenBlogFile(blogFile, prompt);
  if (failure == kCompactionStopped)
    throw JobStopped("no copy was made; the earlier copies are as they were.");
  if (!failure.empty()) throw LarkError(failure);

  prompt.information("File backup was successfully.");
  return true;
}

}  // namespace lark
