// Times the export of a synthetic blog to each file type: N entries (default 10,000)
// over ten years with bodies of about 2 KB, 20 categories, every option row. Each export
// runs in a child process of its own, so that its peak memory is its own.
//
//   bench_export_speed [ENTRIES] [WORK_DIR]
#include <SQLiteCpp/Database.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/job_context.h"
#include "bench/synthetic_text.h"
#include "export/export_blog.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/entries.h"
#include "store/step_transaction.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::Lcg;

namespace {

std::string Words(Lcg& rng, std::size_t bytes) { return bench::Words(rng, bytes, ".\r\n<p>"); }

// Writes the blog directly through the store functions. The generator starts from a fixed seed, so
// the same number of entries gives the same contents on every run.
void BuildBlog(const fs::path& path, int entries) {
  // The work folder is not deleted at the end, so the file of an earlier run may still be here.
  fs::remove(path);
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  StepTransaction tx(db);
  for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
  BlogOptionsRec options;
  SetDefaultOptions(options, path.parent_path());
  SaveOptions(db, options, PasswordVault());
  for (int c = 1; c <= 20; ++c)
    db.exec("INSERT INTO tblCategory (CategoryTitle, CategoryName) VALUES ('Category " + std::to_string(c) +
            "', 'c" + std::to_string(c) + "')");
  Lcg rng{42};
  for (int i = 0; i < entries; ++i) {
    BlogRec e;
    // Adds 0 to 3649 days to the start, so the dates run from 1998-01-01 to 2007-12-29. Every draw
    // moves the generator on: adding or reordering one changes all the data after it.
    const long day = DateTime{1998, 1, 1}.dayNumber() + static_cast<long>(rng.next() % 3650);
    e.BlogDateTime = DateTime::fromDayNumber(day);
    e.BlogDateTime.hour = static_cast<int>(rng.next() % 24);
    e.BlogDateTime.minute = static_cast<int>(rng.next() % 60);
    e.BlogTitle = Words(rng, 40);
    e.BlogText = Words(rng, 2000);
    e.BlogTeaser = Words(rng, 200);
    e.BlogKeywords = Words(rng, 30);
    e.BlogCategory = static_cast<int32_t>(1 + rng.next() % 20);
    // Ranges from 0 to 20, while the main category above is always one of 1 to 20.
    e.BlogCategory2 = static_cast<int32_t>(rng.next() % 21);
    InsertEntry(db, e);
  }
  tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "lark-bench-export";
  fs::create_directories(work);
  const fs::path blog = work / "bench.zdb";
  BuildBlog(blog, entries);
  std::printf("blog of %d entries: %.1f MB\n", entries, fs::file_size(blog) / 1e6);

  for (ExportType type : {ExportType::Xml, ExportType::Xls, ExportType::Xlsx, ExportType::Markdown}) {
    std::fflush(stdout);  // the child would print what is buffered a second time
    const auto start = std::chrono::steady_clock::now();
    // BuildBlog has closed its database by now, which matters because an SQLite connection must
    // not be carried across a fork.
    const pid_t child = fork();
    if (child == 0) {
      NullLog log;
      NullStatus status;
      // Says yes to every question so that nothing stops the export, and sends messages to stderr,
      // apart from the results on stdout.
      struct : Prompt {
        bool confirmOkCancel(const std::string&) override { return true; }
        bool confirmYesNo(const std::string&) override { return true; }
        Answer confirmYesNoCancel(const std::string&) override { return Answer::Yes; }
        void information(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
        void error(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
        bool editBasicOptions(BlogOptionsRec&) override { return false; }
        bool chooseTemplate(BlogOptionsRec&) override { return false; }
      } prompt;
      SystemClock clock;
      JobContext job{log, status, prompt, clock};
      try {
        ExportBlog({blog, type, work, "bench"}, job);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        _exit(1);
      }
      // Ends the child here; otherwise it would go on with the parent's loop and export the
      // remaining types itself. _exit also skips the exit handlers and buffers inherited from the
      // parent.
      _exit(0);
    }
    int rc = 0;
    struct rusage usage {};
    // Gives the usage of this one child. getrusage with RUSAGE_CHILDREN would report the largest
    // peak among all children so far.
    wait4(child, &rc, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const fs::path file = ExportFilePath(work, "bench", type);
    // User and system time together, each as seconds plus microseconds: 1 s and 500000 us count as
    // 1.5.
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                       usage.ru_stime.tv_usec / 1e6;
    // The size is shown as 0.0 when the export path is not a regular file. A child ended by a
    // signal has no exit status, so WIFEXITED is tested first and the line says FAILED.
    std::printf("%-9s %6.2f s (cpu %5.2f s)  peak %5.0f MB  file %6.1f MB  %s\n", type == ExportType::Markdown ? "markdown" : ExportExtension(type), seconds, cpu,
                usage.ru_maxrss / 1024.0, fs::is_regular_file(file) ? fs::file_size(file) / 1e6 : 0.0,
                WIFEXITED(rc) && WEXITSTATUS(rc) == 0 ? "ok" : "FAILED");
  }
  return 0;
}
