// Publishes 1,000 small changed files to a loopback FTP server (pyftpdlib, as the tests
// use) and prints files per second. One control connection serves the whole run, so
// the time should go to the transfers, not to log-ons or directory changes. When lftp
// is installed, the same files go to a second, empty server folder by
// `mirror -R --parallel=1` (one connection, as publishing uses), for comparison.
//
//   bench_ftp_publish [COUNT] [WORK_FOLDER] [SERVER_FOLDER]
// LARK_BENCH_ROUNDS (default 5): how many times each of the two publishes the files.
// LARK_BENCH_DROP_EVERY=N: the server lark publishes to cuts the connection off in the
// middle of the upload after every N files (the comparison with lftp is then left out).
// LARK_BENCH_REPLY_DELAY_MS=MS: a slow network instead: the server holds every reply back
// MS milliseconds, and lark publishes with 1, 2 and 4 simultaneous uploads (no lftp).
// WORK_FOLDER (default $TMPDIR or /tmp) holds the blog file and its output folder.
// SERVER_FOLDER (default /dev/shm when it exists) receives the files: a real server
// writes on another machine, while a loopback server writing to the blog's own disk
// would make every durable row save wait for the server's files to reach the disk too.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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
    if (text.find(": the connection was lost; logging on again") != std::string::npos) ++retries;
  }
  int retries = 0;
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

bool LftpInstalled() { return std::system("command -v lftp >/dev/null 2>&1") == 0; }

// Seconds lftp takes to mirror `folder` into `site` on the server, or a negative number
// when it failed. The names are the benchmark's own, free of quotes.
double LftpMirror(int port, const fs::path& folder) {
  std::string command = "lftp -u anonymous,bench -e \"set ftp:passive-mode on; mirror -R "
                        "--parallel=1 '" + folder.string() + "' site; quit\" ftp://127.0.0.1:" +
                        std::to_string(port) + " >/dev/null 2>&1";
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return rc == 0 ? seconds : -1;
}

long PerSecond(int files, double seconds) { return static_cast<long>(files / seconds); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  int rounds = std::max(1, std::atoi(std::getenv("LARK_BENCH_ROUNDS") ? std::getenv("LARK_BENCH_ROUNDS") : "5"));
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
  fs::path script = fs::path(LARK_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py";
  int rc = 0;
  {
    const char* dropEvery = std::getenv("LARK_BENCH_DROP_EVERY");
    test::FtpServerOptions serverOptions;
    if (dropEvery) serverOptions.dropEvery = std::atoi(dropEvery);
    test::FtpTestServer server(script, serverRoot, serverOptions);
    PasswordVault vault(work / "password.key");
    MakeBlog(blogFile, program, vault, server.port(), count);

    BlogDb blog(program, vault);
    OkPrompt prompt;
    blog.OpenBlogFile(blogFile, prompt);
    CountingLog log;
    NullStatus status;
    SystemClock clock;
    JobContext job{log, status, prompt, clock};

    if (const char* delay = std::getenv("LARK_BENCH_REPLY_DELAY_MS")) {
      test::FtpTestServer slow(script, serverRoot, {.replyDelayMs = std::atoi(delay)});
      blog.options().FtpPort = std::to_string(slow.port());
      for (int connections : {1, 2, 4}) {
        blog.options().SimultaneousUploads = connections;
        std::vector<double> seconds;
        for (int round = 0; round < rounds; ++round) {
          MarkEveryPage(blog, PageMark::NotPublished, [](const std::string&) {});
          fs::remove_all(serverRoot / "site");
          auto start = std::chrono::steady_clock::now();
          PublishSummary s = PublishBlog(blog, kPublishToWebLimit, job);
          seconds.push_back(
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
          if (s.sent != count || s.errors != 0) rc = 1;
          std::cout << "replies " << delay << " ms late, " << connections << " connection(s): "
                    << s.sent << " files in " << seconds.back() << " s: "
                    << PerSecond(s.sent, seconds.back()) << " files per second\n";
        }
        std::cout << "median of " << rounds << " rounds, " << connections
                  << " connection(s): " << PerSecond(count, Median(seconds)) << " files per second\n";
      }
      fs::remove_all(work);
      fs::remove_all(serverRoot);
      return rc;
    }

    const bool lftp = !dropEvery && LftpInstalled();
    fs::path lftpRoot = serverRoot.string() + "-lftp";
    fs::create_directories(lftpRoot);
    test::FtpTestServer lftpServer(script, lftpRoot);
    const fs::path output = OutputFolder(program, blogFile);

    // The two take turns, each round on an empty server folder, so that whatever else the
    // machine does falls on both alike; the medians are compared.
    std::vector<double> larkSeconds, lftpSeconds;
    for (int round = 0; round < rounds; ++round) {
      MarkEveryPage(blog, PageMark::NotPublished, [](const std::string&) {});
      fs::remove_all(serverRoot / "site");
      auto start = std::chrono::steady_clock::now();
      std::clock_t cpuStart = std::clock();
      PublishSummary s = PublishBlog(blog, kPublishToWebLimit, job);
      double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cout << "lark: published " << s.processed << " files (" << s.errors << " errors) in "
                << seconds << " s: " << PerSecond(s.processed, seconds) << " files per second ("
                << cpuSeconds * 1e6 / count << " us of this process's CPU per file)\n";
      if (dropEvery) std::cout << "  " << log.retries << " uploads sent again after a lost connection\n";
      log.retries = 0;
      if (s.processed != count || s.errors != 0) rc = 1;
      larkSeconds.push_back(seconds);

      if (!lftp) continue;
      fs::remove_all(lftpRoot / "site");
      double mirror = LftpMirror(lftpServer.port(), output);
      if (mirror < 0) {
        std::cout << "lftp: the mirror failed\n";
        rc = 1;
        continue;
      }
      std::cout << "lftp mirror -R --parallel=1: " << count << " files in " << mirror
                << " s: " << PerSecond(count, mirror) << " files per second\n";
      lftpSeconds.push_back(mirror);
    }
    double larkMedian = Median(larkSeconds);
    std::cout << "median of " << rounds << " rounds: lark " << PerSecond(count, larkMedian)
              << " files per second";
    if (!lftpSeconds.empty()) {
      double lftpMedian = Median(lftpSeconds);
      std::cout << ", lftp " << PerSecond(count, lftpMedian) << " files per second, lark / lftp "
                << lftpMedian / larkMedian;
    } else if (!lftp) {
      std::cout << " (lftp is not installed: no comparison)";
    }
    std::cout << "\n";

    // What a durable commit per row, as each file arrives, would cost on this disk.
    constexpr int kSample = 50;
    auto saveStart = std::chrono::steady_clock::now();
    int saved = 0;
    for (PageRow row : ReadPageRows(blog)) {
      if (saved++ == kSample) break;
      row.fresh ^= 2;  // a real change, so that every save is a real commit
      MarkPagePublished(blog, row);
    }
    double perRow =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count() /
        kSample;
    std::cout << "  (a durable commit per row would add " << perRow * 1000
              << " ms per file here; blog in " << base.string() << ", server files in "
              << serverBase.string() << ")\n";

  }
  fs::remove_all(work);
  fs::remove_all(serverRoot);
  fs::remove_all(serverRoot.string() + "-lftp");
  return rc;
}
