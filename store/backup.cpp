#include "store/backup.h"

#include <algorithm>
#include <system_error>

#include "base/errors.h"
#include "base/text.h"
#include "store/blog_db.h"
#include "store/compact_copy.h"

namespace lark {

namespace fs = std::filesystem;

fs::path BackupCopyPath(const fs::path& folder, const fs::path& blogFile, int number) {
  fs::path name = blogFile.filename();
  name.replace_extension(".~" + std::to_string(number));
  return folder / name;
}

void RotateBackups(const fs::path& folder, const fs::path& blogFile, int keep) {
  std::error_code ec;
  if (keep <= kMostBackupsToKeep)
    for (int n = kMostBackupsToKeep; n >= std::max(keep, 1); --n)
      fs::remove(BackupCopyPath(folder, blogFile, n), ec);
  for (int k = keep - 1; k >= 1; --k) {
    const fs::path from = BackupCopyPath(folder, blogFile, k);
    const fs::path to = BackupCopyPath(folder, blogFile, k + 1);
    // A rename over an existing copy would lose it; such a move is passed over.
    if (!fs::exists(from, ec) || fs::exists(to, ec)) continue;
    fs::rename(from, to, ec);
  }
}

namespace {

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != fs::path::preferred_separator)
    folder += fs::path::preferred_separator;
  return folder;
}

// Writes copy 1 through a temporary name, so that a crash never leaves a half copy 1.
// The copies move up only once the new one is written: a copy that fails or is stopped
// leaves the earlier copies as they were, the oldest included.
void WriteNewestCopy(const fs::path& blogFile, const fs::path& folder, int keep, Status& status,
                     const std::atomic<bool>* stop) {
  const fs::path copy = BackupCopyPath(folder, blogFile, 1);
  fs::path writing = copy;
  writing += ".writing";
  std::error_code ec;
  fs::remove(writing, ec);
  WriteCompactedCopy(blogFile, writing, status, stop);
  RotateBackups(folder, blogFile, keep);
  fs::rename(writing, copy, ec);
  if (ec) {
    fs::remove(writing, ec);
    throw LarkError("Cannot rename the backup copy to " + copy.string() + ": " + ec.message());
  }
}

}  // namespace

bool BackupBlog(BlogDb& blog, BackupQuestions& questions, Prompt& prompt, Status& status,
                const std::atomic<bool>* stop) {
  if (!blog.isOpen()) throw LarkError("No blog is open");
  BlogOptionsRec& options = blog.options();
  const std::string oldLocation = options.BackupLocation;
  const int keep = options.BackupsToKeep;

  BlogOptionsRec copy = options;
  if (!questions.editBackup(copy)) return false;
  options = copy;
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
  const fs::path blogFile = blog.path();

  blog.CloseBlogFile();
  std::string failure;
  try {
    WriteNewestCopy(blogFile, folder, keep, status, stop);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The blog is open again whatever happened to the copy.
  blog.OpenBlogFile(blogFile, prompt);
  if (failure == kCompactionStopped)
    throw LarkError("Backup Blog was stopped; no copy was made and the earlier copies are as they were.");
  if (!failure.empty()) throw LarkError(failure);

  prompt.information("File backup was successfully.");
  return true;
}

}  // namespace lark
