// How fast the main window's entry list opens and scrolls on a large blog: N entries
// with 2 KB texts (which the list must never read). Prints the time to open the blog
// and load the list, to show the first screen, to jump to 50 places and show a screen
// at each, and to page through the whole list once, with the peak memory.
//
//   QT_QPA_PLATFORM=offscreen bench_desk_entry_list [N ...]   (default 10000 100000)
#include <sys/resource.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "base/prompt.h"
#include "widgets/blog_tables.h"
#include "store/blog_db.h"
#include "store/blog_schema.h"

namespace fs = std::filesystem;
using namespace lark;

namespace {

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

void MakeBlog(const fs::path& folder, const fs::path& path, int entries) {
  QuietPrompt prompt;
  SystemClock clock;
  {
    BlogDb blog(folder);
    blog.CreateBlogFile(path, prompt, clock);
  }
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
  SQLite::Transaction tx(db);
  SQLite::Statement ins(db,
                        "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogPageType, "
                        "BlogCategory) VALUES (?, ?, ?, ?, -1)");
  const std::string text(2000, 'x');
  for (int i = 0; i < entries; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", 1990 + i / 40000,
                  1 + (i / 3000) % 12, 1 + (i / 100) % 28, (i / 60) % 24, i % 60, (i * 7) % 60);
    ins.bind(1, date);
    ins.bind(2, "Entry number " + std::to_string(i));
    ins.bind(3, text);
    ins.bind(4, i % 8);
    ins.exec();
    ins.reset();
  }
  tx.commit();
}

// Reads every column of the rows of one screen, as the view does when it paints.
void ShowScreen(desk::BlogListModel* m, int first) {
  for (int r = first; r < std::min(first + 40, m->rowCount()); ++r)
    for (int c = 0; c < m->columnCount(); ++c) (void)m->index(r, c).data();
}

void Run(int entries) {
  const fs::path folder = fs::temp_directory_path() / ("lark-bench-list-" + std::to_string(entries));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "big.zdb";
  MakeBlog(folder, path, entries);

  QuietPrompt prompt;
  auto t = std::chrono::steady_clock::now();
  BlogDb blog(folder);
  blog.OpenBlogFile(path, prompt);
  desk::BlogTables tables;
  tables.attach(&blog);
  const double open = Seconds(t);
  desk::BlogListModel* m = tables.entries();

  t = std::chrono::steady_clock::now();
  ShowScreen(m, 0);
  const double first = Seconds(t);

  std::mt19937 random(7);
  t = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) ShowScreen(m, static_cast<int>(random() % m->rowCount()));
  const double jumps = Seconds(t);

  t = std::chrono::steady_clock::now();
  for (int r = 0; r < m->rowCount(); r += 40) ShowScreen(m, r);
  const double walk = Seconds(t);

  tables.detach();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%7d entries: open+list %.3f s, first screen %.4f s, 50 jumps %.3f s (%.1f ms each), "
              "whole list %.2f s, peak %ld MB\n",
              entries, open, first, jumps, jumps * 1000 / 50, walk, usage.ru_maxrss / 1024);
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  for (int n : sizes) Run(n);
  return 0;
}
