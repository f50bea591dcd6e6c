// How long backup, compaction and repair take on a blog of N entries of about 2 KB of
// text each (stored compressed), with a third of them deleted to leave free pages.
// Prints seconds for each and the peak memory of the process.
//
//   bench_maintenance [N ...]      (default 10000)
#include <sys/resource.h>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/prompt.h"
#include "base/status.h"
#include "store/backup.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "store/entries.h"
#include "store/repair.h"
#include "store/step_transaction.h"

namespace fs = std::filesystem;
using namespace lark;

namespace {

// Declines each question, so the calls being timed never wait for an answer. Errors still reach
// stderr, where a failed step shows up beside the timings instead of passing as a fast one.
class NoPrompt final : public Prompt {
 public:
  bool confirmOkCancel(const std::string&) override { return false; }
  bool confirmYesNo(const std::string&) override { return false; }
  Answer confirmYesNoCancel(const std::string&) override { return Answer::No; }
  void information(const std::string&) override {}
  void error(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }
};

// Stands in for the backup dialog: it fills in BackupLocation and returns true, the answer of a
// user who accepted. Set folder before the first backup, since an empty string would be handed on
// as it is.
struct Folder final : BackupQuestions {
  std::string folder;
  bool editBackup(BlogOptionsRec& options) override {
    options.BackupLocation = folder;
    return true;
  }
};

// On Linux ru_maxrss is in kilobytes and is a high-water mark that never falls. With several sizes
// on the command line, a later figure therefore includes the peak of the earlier ones, so give
// sizes in ascending order.
long PeakKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The text depends on i alone, so each run stores the same data. Unsigned arithmetic wraps by
// definition, which the generator relies on. For i = 0 the first seed is 12345, giving "word2345
// ". A word adds at most 12 characters, so the result has 2000 to 2011.
std::string Text(long i) {
  std::string text;
  unsigned seed = static_cast<unsigned>(i) * 2654435761u;
  while (text.size() < 2000) {
    seed = seed * 1103515245u + 12345u;
    text += "word" + std::to_string(seed % 5000) + (seed % 7 == 0 ? ".<p>" : " ");
  }
  return text;
}

void MakeBlog(const fs::path& file, long n) {
  NoPrompt prompt;
  SystemClock clock;
  {
    // The inner scope destroys this BlogDb before the direct connection below opens the same file.
    BlogDb blog(file.parent_path());
    blog.CreateBlogFile(file, prompt, clock);
  }
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
  // One transaction spans the inserts. Without it SQLite would commit each row separately, and
  // building the blog would take far longer than the jobs being measured.
  StepTransaction tx(db);
  for (long i = 0; i < n; ++i) {
    BlogRec e;
    e.BlogTitle = "Entry " + std::to_string(i);
    e.BlogText = Text(i);
    // Days stop at 28 so that the date exists in each month, February included. Entry 13 gets
    // month 2, day 14.
    e.BlogDateTime = {2008, 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28), 12, 0, 0};
    InsertEntry(db, e);
  }
  tx.commit();
  // SQLite normally keeps the pages freed by a delete inside the file, and that leaves compaction
  // something to reclaim.
  db.exec("DELETE FROM tblBlog WHERE BlogKey % 3 = 0");
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {10000};
  // The process id keeps two benches running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("bench_maintenance_" + std::to_string(getpid()));
  for (long n : sizes) {
    fs::remove_all(root);
    fs::create_directories(root / "copies");
    const fs::path file = root / "bench.zdb";
    MakeBlog(file, n);
    // Read after the deletes and before compaction, so it still counts the free pages.
    const auto before = fs::file_size(file);
    NoPrompt prompt;
    NullStatus status;
    BlogDb blog(root);
    blog.OpenBlogFile(file, prompt);
    Folder questions;
    questions.folder = (root / "copies").string();
    const double backup = Seconds([&] { BackupBlog(blog, questions, prompt, status); });
    // The size of copy 1 is read before the second backup, which runs with a copy already in the
    // folder and is reported as the one with rotation.
    const auto copy = fs::file_size(BackupCopyPath(root / "copies", file, 1));
    const double backupAgain = Seconds([&] { BackupBlog(blog, questions, prompt, status); });
    const double compact = Seconds([&] { CompactBlog(blog, prompt, status); });
    const auto after = fs::file_size(file);
    // The blog is closed first so that the repair does not compete with a connection this process
    // still holds.
    blog.CloseBlogFile();
    RepairReport report;
    const double repair = Seconds([&] { report = RepairDatabase(file, root / "repaired.zdb", status); });
    // Integer division matches the delete when keys run from 1: of 10 entries, keys 3, 6 and 9 go
    // and 10 - 10 / 3 = 7 stay.
    std::printf("%ld entries (%ld kept), blog %.1f MB\n", n, n - n / 3, static_cast<double>(before) / 1e6);
    std::printf("  backup          %.3f s (copy %.1f MB); with rotation %.3f s\n", backup,
                static_cast<double>(copy) / 1e6, backupAgain);
    std::printf("  compact         %.3f s (%.1f MB after)\n", compact, static_cast<double>(after) / 1e6);
    std::printf("  repair (sound)  %.3f s, %s\n", repair, report.complete ? "nothing lost" : "LOST ROWS");
    std::printf("  peak memory     %.0f MB\n", static_cast<double>(PeakKb()) / 1024.0);
  }
  fs::remove_all(root);
  return 0;
}
