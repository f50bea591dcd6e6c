// Commands: backup, compact, repair. The backup dialog's two values come from the
// flags; without them the blog's own options are used.
#include <charconv>

#include "cli/cli_app.h"
#include "store/backup.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "store/repair.h"

namespace lark::cli {

namespace {

// Stands in for the backup dialog: an empty folder or a count of 0 means that the flag was not
// given, and the blog's own option stays as it is.
class FlagBackupQuestions final : public BackupQuestions {
 public:
  FlagBackupQuestions(std::string dir, int keep) : dir_(std::move(dir)), keep_(keep) {}
  bool editBackup(BlogOptionsRec& options) override {
    if (!dir_.empty()) options.BackupLocation = dir_;
    if (keep_ > 0) options.BackupsToKeep = keep_;
    return true;
  }

 private:
  std::string dir_;
  int keep_;
};

int RunBackup(CliContext& c) {
  std::string dir, keepText;
  c.takeOption("--dir", dir);
  // Zero can stand for "no flag", as a given --keep must be at least 1.
  int keep = 0;
  if (c.takeOption("--keep", keepText)) {
    // from_chars stops at the first character that is no digit, so the end has to be compared as
    // well: "5x" yields 5 but is refused. A number too large for an int comes back as an error.
    const auto [end, ec] = std::from_chars(keepText.data(), keepText.data() + keepText.size(), keep);
    // The dialog offers 1 to 25.
    if (ec != std::errc() || end != keepText.data() + keepText.size() || keep < 1 || keep > kMostBackupsToKeep)
      return kUsage;
  }
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  FlagBackupQuestions questions(dir, keep);
  const bool written = BackupBlog(blog, questions, c.prompt, c.status);
  // The result is held in a variable so that the blog is closed whether or not a backup was
  // written.
  blog.CloseBlogFile();
  return written ? kOk : kFailed;
}

int RunCompact(CliContext& c) {
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  CompactBlog(blog, c.prompt, c.status);
  blog.CloseBlogFile();
  return kOk;
}

// Unlike backup and compact, this hands over the path and opens no BlogDb itself. Every outcome
// but Repaired gives the failed status.
int RunRepair(CliContext& c) {
  if (c.args.size() != 1) return kUsage;
  std::string log;
  const RepairOutcome outcome = RepairBlog(c.args[0], c.prompt, c.status, &log);
  // The message of a repair with problems carries the log already.
  if (outcome == RepairOutcome::Repaired) c.out << log;
  return outcome == RepairOutcome::Repaired ? kOk : kFailed;
}

}  // namespace

std::vector<CliCommand> MaintenanceCommands() {
  return {
      {"backup", "backup BLOG.zdb [--dir DIR] [--keep N]", RunBackup},
      {"compact", "compact BLOG.zdb", RunCompact},
      {"repair", "repair BLOG.zdb", RunRepair},
  };
}

}  // namespace lark::cli
