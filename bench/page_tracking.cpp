// How fast the page tracking writes and skips pages, without the rest of a generation run:
// N pages of about 2 KB into an empty folder (clean), again with every page changed, and
// again unchanged after "Mark All as Published". Prints seconds, pages per second, the
// files written and the peak memory of the process.
//
//   bench_page_tracking [N ...]      (default 1000 10000 100000)
#include <sys/resource.h>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/status.h"
#include "bench/yes_prompt.h"
#include "generator/page_tracking.h"
#include "store/blog_options_rec.h"
#include "store/blog_schema.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::YesPrompt;

namespace {

// Counts what a run reports, so that the figures can say how many files were written.
class CountingLog final : public Log {
 public:
  // Counting goes by the wording of the log lines, so a change to those texts would make the
  // figures drop to 0 without an error. rfind with position 0 tests for a prefix without searching
  // the rest of the line.
  void line(LogColor, const std::string& text) override {
    if (text.rfind("...building page ", 0) == 0) ++pages;
    else if (text.find(" has changes.") != std::string::npos || text.find(" is new.") != std::string::npos)
      ++reported;
  }
  void clear() override {}
  long pages = 0, reported = 0;
};

// Equal i and version give identical bytes, which the unchanged run depends on. The version stands
// in each paragraph, so raising it alters the page throughout while its length stays the same for
// one-digit versions.
std::string PageText(long i, int version) {
  std::string text = "<html><head><title>Entry " + std::to_string(i) + "</title></head><body>\n";
  while (text.size() < 2000)
    text += "<p>Version " + std::to_string(version) + " of a paragraph of entry " + std::to_string(i) +
            " with enough words to look like a real one.</p>\n";
  return text + "</body></html>\n";
}

long PeakMemoryKb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Counts the direct entries of the folder and does not descend into subfolders. The cast to void
// keeps the compiler from warning about the unused loop variable.
long FilesIn(const fs::path& folder) {
  long n = 0;
  for (const auto& e : fs::directory_iterator(folder)) (void)e, ++n;
  return n;
}

// One generation run over n pages. It opens its own connection and tracker, so what carries over
// from one run to the next is what lies in the blog file and the output folder.
void Run(const fs::path& blog, const fs::path& out, long n, int version, const char* label) {
  SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
  CountingLog log;
  // The clock starts before the tracker is constructed and is read after its scope ends, so work
  // done in its constructor or destructor counts too. Opening the database does not.
  auto start = std::chrono::steady_clock::now();
  {
    PageTracker tracker(db, out, log);
    // Order matters: marks are cleared before the first page, and orphans are looked for after the
    // last one, when the run's full set of pages has been written.
    tracker.ClearGeneratedMarks();
    for (long i = 0; i < n; ++i) tracker.WriteTrackedPage(std::to_string(i) + ".html", PageText(i, version));
    tracker.RemoveOrphanPages();
    tracker.FinishRun();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The peak is divided as an integer, so fractions of a megabyte are cut off: 2047 KB prints as 1
  // MB.
  std::printf("%8ld pages  %-28s %7.3f s  %9.0f pages/s  %7ld reported  peak %ld MB\n", n, label,
              seconds, n / seconds, log.reported, PeakMemoryKb() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  fs::path root = fs::temp_directory_path() / ("lark-bench-tracking-" + std::to_string(::getpid()));
  for (long n : sizes) {
    fs::remove_all(root);
    fs::create_directories(root / "out");
    fs::path blog = root / "bench.zdb";
    {
      // The tables are created straight from the schema definitions and no entries are added,
      // because the page contents come from PageText. The scope closes this connection before Run
      // opens its own.
      SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
    }
    // The runs share one blog file and one folder, and their order gives the labels their meaning:
    // version 1 into an empty folder, version 2 over it, then version 2 again after publishing.
    Run(blog, root / "out", n, 1, "clean");
    Run(blog, root / "out", n, 2, "every page changed");
    {
      SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
      YesPrompt prompt;
      NullStatus status;
      auto start = std::chrono::steady_clock::now();
      // Has to stand between the second and third runs, since the third measures unchanged pages
      // that are already marked as published.
      MarkAllAsPublished(db, prompt, status);
      std::printf("%8ld rows   %-28s %7.3f s\n", n, "Mark All as Published",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Run(blog, root / "out", n, 2, "unchanged after publishing");
    // Page names depend on the index alone, so later runs reuse 0.html, 1.html and so on, and the
    // folder does not grow by n files with each run.
    std::printf("%8ld files in the output folder\n", FilesIn(root / "out"));
  }
  fs::remove_all(root);
  return 0;
}
