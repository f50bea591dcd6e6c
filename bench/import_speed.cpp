// Times imports into an empty blog: a WordPress export of N posts (default 10,000; about
// 2 KB of text each, two categories and three tags, a comment on every tenth) and a
// folder of N Markdown files with YAML front matter. Each import runs in a child process
// of its own, so that its peak memory is its own. The goal: 10,000 posts in under 3 s
// on two cores.
//
//   bench_import_speed [POSTS] [WORK_DIR]
#include <SQLiteCpp/Database.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/job_context.h"
#include "bench/synthetic_text.h"
#include "import/import_blog.h"
#include "store/blog_db.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/step_transaction.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::Lcg;

namespace {

std::string Words(Lcg& rng, std::size_t bytes) { return bench::Words(rng, bytes, ".\n\n"); }

// The draw picks an offset of 0 to 5999 days, so dates run from 2005-01-01 to 2021-06-05; a draw
// of 366, for example, gives 2006-01-02.
std::string Date(Lcg& rng) {
  DateTime t = DateTime::fromDayNumber(DateTime{2005, 1, 1}.dayNumber() + static_cast<long>(rng.next() % 6000));
  t.hour = static_cast<int>(rng.next() % 24);
  t.minute = static_cast<int>(rng.next() % 60);
  return t.toStorage();
}

// The fixed seed makes runs with the same count import the same posts, so their times can be
// compared. Titles go in without CDATA or escaping, so the words must hold no ampersand or angle
// bracket.
void WriteWxr(const fs::path& file, int posts) {
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
         "xmlns:excerpt=\"http://wordpress.org/export/1.2/excerpt/\" "
         "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
         "xmlns:wp=\"http://wordpress.org/export/1.2/\"><channel><title>Bench</title>"
         "<wp:wxr_version>1.2</wp:wxr_version>\n";
  Lcg rng{7};
  for (int i = 1; i <= posts; ++i) {
    out << "<item><title>" << Words(rng, 40) << "</title><guid>https://example.com/?p=" << i
        << "</guid><content:encoded><![CDATA[<p>" << Words(rng, 2000)
        << "</p>]]></content:encoded><excerpt:encoded><![CDATA[" << Words(rng, 150)
        << "]]></excerpt:encoded><wp:post_id>" << i << "</wp:post_id><wp:post_date>" << Date(rng)
        << "</wp:post_date><wp:post_name>post-" << i << "</wp:post_name><wp:status>publish</wp:status>"
        << "<wp:post_type>post</wp:post_type>";
    // Names come from small pools, 40 categories here and 300 tags below, so most posts reuse
    // existing ones; one post may also draw the same one twice.
    for (int c = 0; c < 2; ++c)
      out << "<category domain=\"category\" nicename=\"c" << (rng.next() % 40) << "\"><![CDATA[Category "
          << (rng.next() % 40) << "]]></category>";
    for (int t = 0; t < 3; ++t) out << "<category domain=\"post_tag\"><![CDATA[tag " << (rng.next() % 300) << "]]></category>";
    if (i % 10 == 0) out << "<wp:comment><wp:comment_content>nice</wp:comment_content></wp:comment>";
    out << "</item>\n";
  }
  out << "</channel></rss>\n";
}

// Files left by an earlier run with a larger count would be imported too, so the folder is emptied
// first.
void WriteMarkdown(const fs::path& folder, int posts) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  Lcg rng{11};
  for (int i = 1; i <= posts; ++i) {
    std::ofstream out(folder / ("post-" + std::to_string(i) + ".md"), std::ios::binary);
    std::string date = Date(rng);
    // Index 10 is the character right after a ten-character yyyy-mm-dd, so this turns the stored
    // form into the date-T-time form; it depends on toStorage() starting that way.
    date[10] = 'T';
    out << "---\ntitle: \"" << Words(rng, 40) << "\"\ndate: " << date << "\ncategories: [\"Category "
        << rng.next() % 40 << "\"]\ntags: [\"tag " << rng.next() % 300 << "\"]\nslug: post-" << i
        << "\nsummary: \"" << Words(rng, 150) << "\"\n---\n" << Words(rng, 2000);
  }
}

// Replaces any blog at this path with one that has its tables and default options but no posts.
// The connection closes on return, which matters because TimeImport forks next and an SQLite
// connection must not be carried across a fork.
void EmptyBlog(const fs::path& path) {
  fs::remove(path);
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  StepTransaction tx(db);
  for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
  BlogOptionsRec options;
  SetDefaultOptions(options, path.parent_path());
  SaveOptions(db, options, PasswordVault());
  tx.commit();
}

// Answers yes to confirmations so that an import never waits for a person, and declines the two
// option dialogs. Messages go to stderr, apart from the results on stdout.
struct QuietPrompt : Prompt {
  bool confirmOkCancel(const std::string&) override { return true; }
  bool confirmYesNo(const std::string&) override { return true; }
  Answer confirmYesNoCancel(const std::string&) override { return Answer::Yes; }
  void information(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
  void error(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }
};

void TimeImport(const char* label, ImportFormat format, const fs::path& source, const fs::path& work) {
  const fs::path blog = work / "bench.zdb";
  EmptyBlog(blog);
  std::fflush(stdout);  // the child would print what is buffered a second time
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    NullLog log;
    NullStatus status;
    QuietPrompt prompt;
    SystemClock clock;
    JobContext job{log, status, prompt, clock};
    // The database is local to this block, so it is closed before _exit, within the measured time.
    // The catch keeps an exception from unwinding into the child's copy of main, which would go on
    // to run the next import.
    try {
      BlogDb db(work);
      db.OpenBlogFile(blog, prompt);
      ImportRequest request;
      request.format = format;
      request.source = source;
      const ImportReport report = ImportIntoBlog(db, request, job);
      std::printf("  %s\n", report.lines().front().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      _exit(1);
    }
    // _exit does not flush stdio, so without this the report line would be lost when stdout is a
    // pipe or a file.
    std::fflush(stdout);
    _exit(0);
  }
  int rc = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child; RUSAGE_CHILDREN would mix in the peak of the import
  // before it.
  wait4(child, &rc, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // With several threads this can exceed the wall time: 4 s of CPU in 2.5 s means 1.6 cores busy
  // on average.
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  // ru_maxrss is in kilobytes on Linux, hence the division by 1024. A child ended by a signal
  // counts as FAILED as well as one with a nonzero exit code.
  std::printf("%-9s %6.2f s (cpu %5.2f s)  peak %5.0f MB  blog %6.1f MB  %s\n", label, seconds, cpu,
              usage.ru_maxrss / 1024.0, fs::file_size(blog) / 1e6,
              WIFEXITED(rc) && WEXITSTATUS(rc) == 0 ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  const int posts = argc > 1 ? std::atoi(argv[1]) : 10000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "lark-bench-import";
  fs::create_directories(work);
  // Both sources are written before any clock starts, so making them is not part of the figures.
  WriteWxr(work / "export.xml", posts);
  WriteMarkdown(work / "content", posts);
  std::printf("%d posts: WordPress export %.1f MB\n", posts, fs::file_size(work / "export.xml") / 1e6);
  TimeImport("wxr", ImportFormat::Wxr, work / "export.xml", work);
  TimeImport("markdown", ImportFormat::Markdown, work / "content", work);
  return 0;
}
