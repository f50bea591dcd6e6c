// What the entry history costs the rest of the program: a blog of N entries, and the same
// blog with V versions of every entry, each opened with its entry list shown and
// generated (a clean run, then an unchanged one), the two taking turns in one run so
// that both meet the same machine. Then how long `wrenpost-cli publish-due` takes on the
// blog when nothing is due (the timer's run every minute), as a separate process.
//
//   QT_QPA_PLATFORM=offscreen bench_desk_history_weight [N [V [ROUNDS]]]   (10000 20 3)
#include <sys/resource.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/job_context.h"
#include "base/log.h"
#include "base/prompt.h"
#include "base/status.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"
#include "store/blog_schema.h"
#include "store/entry_versions.h"
#include "templates/builtin_package.h"
#include "widgets/blog_tables.h"

namespace fs = std::filesystem;
using namespace lark;

namespace {

// Lets the benchmark run unattended: an OK/Cancel question gets OK, every other question gets No,
// and messages are dropped.
class QuietPrompt final : public Prompt {
 public:
  bool confirmOkCancel(const std::string&) override { return true; }
  bool confirmYesNo(const std::string&) override { return false; }
  Answer confirmYesNoCancel(const std::string&) override { return Answer::No; }
  void information(const std::string&) override {}
  void error(const std::string&) override {}
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Used twice in one INSERT ... SELECT, as the target columns in tblEntryVersions and as the source
// columns in tblBlog, so both tables must have every name in it.
constexpr char kFields[] =
    "BlogDateTime, BlogTitle, BlogText, BlogCategory, BlogCoolURL, BlogPageType, "
    "BlogPageName, BlogKeywords, BlogTeaser, BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, "
    "BlogTitle2, BlogMetaDesc, BlogCategory2, BlogCategory3";

// Creates the blog through BlogDb, then fills it over a plain SQLite connection. With versions at
// 0 the whole history step is skipped, which gives the blog to compare against.
void MakeBlog(const fs::path& home, const fs::path& path, int entries, int versions) {
  QuietPrompt prompt;
  SystemClock clock;
  {
    // The inner scope destroys this BlogDb before the file is opened a second time below.
    BlogDb blog(home);
    blog.CreateBlogFile(path, prompt, clock);
  }
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  // One transaction holds all the rows; without it SQLite would commit after every insert. If
  // something throws before commit, the destructor rolls everything back.
  SQLite::Transaction tx(db);
  SQLite::Statement ins(db,
                        "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogPageType, "
                        "BlogCategory, BlogPageName) VALUES (?, ?, ?, ?, -1, ?)");
  std::string text;
  // The numbers run from 0 to 36 and start over, which makes 2016 bytes of text, the same for
  // every entry.
  for (int w = 0; w < 300; ++w) text += "word" + std::to_string(w % 37) + " ";
  for (int i = 0; i < entries; ++i) {
    char date[32];
    // The remainders keep each part in range, and a day never passes 28, so the date exists in
    // every month. Entry 9999 gets 2003-04-20 22:39:33.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + i / 3000,
                  1 + (i / 250) % 12, 1 + (i / 9) % 28, (i / 60) % 24, i % 60, (i * 7) % 60);
    ins.bind(1, date);
    ins.bind(2, "Entry number " + std::to_string(i));
    ins.bind(3, text);
    ins.bind(4, i % 2);  // entries and articles
    ins.bind(5, "page" + std::to_string(i));
    ins.exec();
    ins.reset();
  }
  if (versions > 0) {
    CreateTable(db, VersionsTableDef());
    for (int v = 0; v < versions; ++v) {
      // Each pass copies the whole of tblBlog in one statement, so 10000 entries with 20 versions
      // give 200000 rows.
      SQLite::Statement keep(db, std::string("INSERT INTO tblEntryVersions (VersionEntryKey, "
                                             "VersionTime, VersionRemoved, ") +
                                     kFields + ") SELECT BlogKey, ?, 0, " + kFields + " FROM tblBlog");
      char when[32];
      // All rows of one pass share this time. The day starts over after 28 passes: v = 27 gives
      // the 28th, v = 28 the 1st again.
      std::snprintf(when, sizeof when, "2026-01-%02d 10:00:00", 1 + v % 28);
      keep.bind(1, when);
      keep.exec();
    }
  }
  tx.commit();
}

// Each call of Round adds one value to each of the three lists, in seconds.
struct Times {
  std::vector<double> open, clean, unchanged;
  int pages = 0;  // written by the last clean run
};

// Takes one sample of each kind. The steps build on each other: the blog opened for the list is
// the one generated, and the second generation needs the first one's results.
void Round(const fs::path& home, const fs::path& blogFile, Times& t) {
  QuietPrompt prompt;
  auto start = std::chrono::steady_clock::now();
  BlogDb blog(home);
  blog.OpenBlogFile(blogFile, prompt);
  {
    desk::BlogTables tables;
    tables.attach(&blog);
    desk::BlogListModel* m = tables.entries();
    // Reads the cells of the first 40 rows, or of fewer in a small blog, to stand in for painting
    // one screen.
    for (int r = 0; r < std::min(40, m->rowCount()); ++r)
      for (int c = 0; c < m->columnCount(); ++c) (void)m->index(r, c).data();
    // Taken before detach, so that taking the list down is not counted.
    t.open.push_back(Seconds(start));
    tables.detach();
  }
  // Without this, a later round would find the pages of the round before and its first generation
  // would not be a clean one.
  fs::remove_all(home / "HTML");
  NullLog log;
  NullStatus status;
  SystemClock clock;
  JobContext job{log, status, prompt, clock};
  start = std::chrono::steady_clock::now();
  t.pages = GeneratePages(blog, job).counts.pagesChanged;
  t.clean.push_back(Seconds(start));
  start = std::chrono::steady_clock::now();
  // Nothing has changed since the run just above, so this measures what generation costs when the
  // pages are already there.
  GeneratePages(blog, job);
  t.unchanged.push_back(Seconds(start));
}

// Takes a copy, so sorting leaves the caller's list in its order. With an even number of values it
// returns the upper of the middle two: the third of four.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The lean program's run when nothing is due, as the timer starts it.
double NothingDue(const fs::path& home, const fs::path& blog, int runs) {
  std::error_code ec;
  // Looks for the program in the folder of the running executable, not in the current folder. With
  // ec a failed read_symlink does not throw; it is tested on the next line.
  const fs::path cli = fs::read_symlink("/proc/self/exe", ec).parent_path() / "wrenpost-cli";
  if (ec || !fs::exists(cli)) return -1;
  // The quotes keep a path with spaces in one piece for the shell. Only standard output is
  // discarded, so error messages still appear.
  const std::string command = "'" + cli.string() + "' --home '" + home.string() +
                              "' publish-due '" + blog.string() + "' > /dev/null";
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // One failed run gives up the whole measurement; main takes the negative result as no figure.
    // The time includes starting the shell and the process.
    if (std::system(command.c_str()) != 0) return -1;
    times.push_back(Seconds(start));
  }
  return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when it is constructed. A platform
  // already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int versions = argc > 2 ? std::atoi(argv[2]) : 20;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  // The process id keeps two benchmarks running at the same time out of each other's files.
  const fs::path work = fs::temp_directory_path() / ("lark-bench-history-" + std::to_string(getpid()));
  // Each blog has a home of its own, because Round deletes the HTML folder of the home it is
  // given.
  const fs::path plainHome = work / "plain", historyHome = work / "history";
  for (const fs::path& home : {plainHome, historyHome}) {
    fs::create_directories(home);
    EnsureDefaultTemplateFile(home);
  }
  const fs::path plain = plainHome / "blog.zdb", history = historyHome / "blog.zdb";
  MakeBlog(plainHome, plain, entries, 0);
  MakeBlog(historyHome, history, entries, versions);
  std::printf("%d entries; blog file %.1f MB without versions, %.1f MB with %d versions each\n",
              entries, fs::file_size(plain) / 1e6, fs::file_size(history) / 1e6, versions);
  Times without, with;
  for (int r = 0; r < rounds; ++r) {
    Round(plainHome, plain, without);
    Round(historyHome, history, with);
  }
  std::printf("pages written by a clean run: %d without versions, %d with\n", without.pages,
              with.pages);
  std::printf("medians of %d    open + list   clean generation   unchanged generation\n", rounds);
  std::printf("without versions  %8.3f s   %12.2f s   %14.2f s\n", Median(without.open),
              Median(without.clean), Median(without.unchanged));
  std::printf("with versions     %8.3f s   %12.2f s   %14.2f s\n", Median(with.open),
              Median(with.clean), Median(with.unchanged));
  {
    // As after publishing: nothing waits, so the timer's run finds nothing due.
    SQLite::Database db(history.string(), SQLite::OPEN_READWRITE);
    // Has to follow the rounds, since generating changes the page rows. The block closes this
    // connection before the separate process opens the blog.
    db.exec("UPDATE tblPages SET PageCRCExisting = PageCRCNew");
    db.exec("DELETE FROM tblPages WHERE PageCRCNew = 0");
  }
  const double idle = NothingDue(historyHome, history, 9);
  if (idle >= 0)
    std::printf("publish-due with nothing due (wrenpost-cli, median of 9): %.3f s\n", idle);
  else
    std::printf("publish-due: wrenpost-cli not found beside this program, or it failed\n");
  // Counts this process alone, not the wrenpost-cli runs. The peak covers everything so far,
  // including making both blogs.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, hence the division.
  std::printf("peak %ld MB\n", usage.ru_maxrss / 1024);
  fs::remove_all(work);
  return 0;
}
