// Publishes 1,000 small changed files to a loopback FTP server (pyftpdlib, as the tests
// use) and prints files per second. One control connection serves the whole run, so
// the time should go to the transfers, not to log-ons or directory changes.
//
//   bench_ftp_publish [COUNT] [WORK_FOLDER] [SERVER_FOLDER]
// WORK_FOLDER (default $TMPDIR or /tmp) holds the blog file and its output folder.
// SERVER_FOLDER (default /dev/shm when it exists) receives the files: a real server
// writes on another machine, while a loopback server writing to the blog's own disk
// would make every durable row save wait for the server's files to reach the disk too.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "base/clock.h"
#include "base/job_context.h"
#include "store/output_folder.h"
#include "publish/ftp_blog.h"
#include "store/blog_db.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/crc32.h"
#include "tests/publish/ftp_test_server.h"

namespace fs = std::filesystem;
using namespace lark;

namespace {

class OkPrompt final : public Prompt {
 public:
  bool confirmOkCancel(const std::string&) override { return true; }
  bool confirmYesNo(const std::string&) override { return true; }
  Answer confirmYesNoCancel(const std::string&) override { return Answer::Yes; }
  void information(const std::string&) override {}
  void error(const std::string& text) override { std::cerr << text << '\n'; }
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }
};

class CountingLog final : public Log {
 public:
  void line(LogColor color, const std::string& text) override {
    if (color == LogColor::Red) std::cerr << text << '\n';
  }
  void clear() override {}
};

void MakeBlog(const fs::path& blogFile, const fs::path& programFolder, const PasswordVault& vault,
              int port, int count) {
  SQLite::Database db(blogFile.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
  db.exec(
      "INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) "
      "VALUES (999, 'Internal File Version', '85', 85)");
  BlogOptionsRec options;
  SetDefaultOptions(options, programFolder);
  options.PublishingLocation = 0;
  options.FtpSite = "127.0.0.1";
  options.FtpPort = std::to_string(port);
  options.FtpPassiveMode = 1;
  options.ShowFtpConversation = 0;
  options.FtpTargetDirectory = "site";
  SaveOptions(db, options, vault);

  fs::path output = OutputFolder(programFolder, blogFile);
  fs::create_directories(output);
  SQLite::Transaction tx(db);
  SQLite::Statement insert(db,
                           "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, "
                           "PageCRCLocal) VALUES (?, ?, ?, ?)");
  for (int i = 0; i < count; ++i) {
    std::string name = "page" + std::to_string(100000 + i) + ".html";
    std::string text = "<html><body><h1>Entry " + std::to_string(i) + "</h1>" +
                       std::string(1500, 'x') + "</body></html>\n";
    int32_t crc = CalculateCRC32String(text);
    std::ofstream(output / name, std::ios::binary) << text;
    insert.bind(1, name);
    insert.bind(2, crc ^ 1);  // published once, changed since
    insert.bind(3, crc);
    insert.bind(4, crc);
    insert.exec();
    insert.reset();
  }
  tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = argc > 2 ? fs::path(argv[2]) : fs::path(tmp ? tmp : "/tmp");
  fs::path work = base / ("lark-bench-ftp-" + std::to_string(::getpid()));
  fs::path program = work / "prog";
  fs::path blogFile = program / "bench.zdb";
  fs::path serverBase = argc > 3                        ? fs::path(argv[3])
                        : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                       : base;
  fs::path serverRoot = serverBase / ("lark-bench-ftp-server-" + std::to_string(::getpid()));
  fs::create_directories(program);
  fs::create_directories(serverRoot);
  fs::path script = fs::path(__FILE__).parent_path().parent_path() / "tests" / "publish" /
                    "ftp_server.py";
  int rc = 0;
  {
    test::FtpTestServer server(script, serverRoot);
    PasswordVault vault(work / "password.key");
    MakeBlog(blogFile, program, vault, server.port(), count);

    BlogDb blog(program, vault);
    OkPrompt prompt;
    blog.OpenBlogFile(blogFile, prompt);
    CountingLog log;
    NullStatus status;
    SystemClock clock;
    JobContext job{log, status, prompt, clock};

    auto start = std::chrono::steady_clock::now();
    PublishSummary s = PublishBlog(blog, kPublishToWebLimit, job);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // What the row saves alone cost on this disk, for comparison.
    auto saveStart = std::chrono::steady_clock::now();
    for (PageRow row : ReadPageRows(blog)) {
      row.fresh ^= 2;  // a real change, so that every save is a real commit
      MarkPagePublished(blog, row);
    }
    double saveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count();

    std::cout << "Published " << s.processed << " files (" << s.errors << " errors) in "
              << seconds << " s: " << static_cast<long>(s.processed / seconds)
              << " files per second\n"
              << "  of which saving the " << count << " rows alone takes about " << saveSeconds
              << " s (blog in " << base.string() << ", server files in " << serverBase.string()
              << ")\n";
    if (s.processed != count || s.errors != 0) rc = 1;
  }
  fs::remove_all(work);
  fs::remove_all(serverRoot);
  return rc;
}
