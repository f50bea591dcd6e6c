// Times the preview's live reload on a large blog: a synthetic blog of N articles
// (default 10,000) served by "wrenpost-cli serve --watch", a headless Chromium page
// open on one article (bench/preview_reload.mjs drives it through the DevTools
// protocol), and this process, as another program would, saving a change to that
// article through the store. Each round measures the time from the end of the
// generation run (the server's "Done!" line, stamped as it arrives) to the page's next
// DOMContentLoaded (stamped by the page itself); both are wall-clock times of this
// machine. Prints every round, then the median and the worst, and the generation's own
// time (save to "Done!") beside them.
//
//   bench_preview_reload [ENTRIES] [ROUNDS] [WORK_DIR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/synthetic_blog.h"
#include "templates/builtin_package.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace lark;

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// A child process whose output lines are kept with the time each arrived.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] {
      std::string partial;
      char buffer[4096];
      for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const double at = NowMs();
        partial.append(buffer, static_cast<std::size_t>(got));
        std::lock_guard lock(mutex_);
        for (std::size_t eol; (eol = partial.find('\n')) != std::string::npos;) {
          lines_.push_back({partial.substr(0, eol), at});
          partial.erase(0, eol + 1);
        }
        arrived_.notify_all();
      }
      ::close(fd);
      std::lock_guard lock(mutex_);
      ended_ = true;
      arrived_.notify_all();
    });
  }
  ~Child() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    reader_.join();
  }

  struct Line {
    std::string text;
    double at;
  };

  // The first line from index `from` on that starts with `prefix`; waits for it (a
  // minute at most). Sets `from` past it.
  Line await(const std::string& prefix, std::size_t& from) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
      for (; from < lines_.size(); ++from)
        if (lines_[from].text.find(prefix) != std::string::npos) return lines_[from++];
      if (ended_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
        std::fprintf(stderr, "no line with \"%s\" came\n", prefix.c_str());
        std::exit(1);
      }
    }
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Line> lines_;
  bool ended_ = false;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const fs::path work = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "bench_preview_reload";
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  fs::remove_all(work);
  const fs::path home = work / "home", blog = work / "blog.zdb";
  fs::create_directories(home);
  EnsureDefaultTemplateFile(home);
  bench::BuildBlog(blog, entries, bench::Mix::Articles, home, kDefaultTemplateFileName);
  // The article in the middle of the blog, the page the browser shows.
  const int article = entries / 2;
  const std::string page = "article-" + std::to_string(article + 1) + ".html";

  Child serve({(bin / "wrenpost-cli").string(), "--home", home.string(), "serve", blog.string(), "--watch"});
  std::size_t serveAt = 0;
  const std::string address = serve.await("Serving ", serveAt).text;
  const std::size_t http = address.find("http://");
  const std::string url = address.substr(http) + page;
  serve.await("Press Ctrl+C to stop.", serveAt);

  Child browser({"/usr/bin/node", std::string(LARK_SOURCE_DIR) + "/bench/preview_reload.mjs", url});
  std::size_t browserAt = 0;
  browser.await("loaded ", browserAt);

  std::printf("%d articles, page %s\n", entries, page.c_str());
  std::vector<double> reloads, runs;
  SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
  for (int round = 1; round <= rounds; ++round) {
    BlogRec e = *ReadEntry(db, article + 1);
    e.BlogText += "\r\n\r\nAdded in round " + std::to_string(round) + ".";
    const double saved = NowMs();
    UpdateEntry(db, e);
    const Child::Line done = serve.await("Done!", serveAt);
    const Child::Line loaded = browser.await("loaded ", browserAt);
    const double dcl = std::stod(loaded.text.substr(7));
    reloads.push_back(dcl - done.at);
    runs.push_back(done.at - saved);
    std::printf("round %d: generation %.0f ms, reload %.1f ms after its end\n", round, runs.back(),
                reloads.back());
    std::fflush(stdout);
  }
  std::printf("reload after the run's end: median %.1f ms, worst %.1f ms (target 200 ms)\n",
              Median(reloads), *std::max_element(reloads.begin(), reloads.end()));
  std::printf("save to the run's end: median %.0f ms, worst %.0f ms\n", Median(runs),
              *std::max_element(runs.begin(), runs.end()));
  return 0;
}
