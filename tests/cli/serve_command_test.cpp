// serve: the real programs (wrenpost-cli handing the command to wrenpost-cli-full),
// serving a generated blog, generating it again when it is saved and telling an open
// page to reload, then ending on SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/file_io.h"
#include "preview/reload_script.h"
#include "templates/builtin_package.h"
#include "tests/preview/raw_http.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace lark {
namespace {

namespace fs = std::filesystem;

// wrenpost-cli in a child process, its output collected as it comes.
class ServeProcess {
 public:
  explicit ServeProcess(std::vector<std::string> args) {
    args.insert(args.begin(), (fs::path(LARK_BIN_DIR) / "wrenpost-cli").string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] {
      char buffer[4096];
      for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(got));
      }
      ::close(fd);
    });
  }
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }
  std::string output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // Waits (up to two minutes: generation under sanitizers on a busy machine) for `what`
  // in the output; what follows it up to the end of its line.
  std::string await(const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end) {
      const std::string text = output();
      if (const std::size_t at = text.find(what); at != std::string::npos) {
        const std::size_t from = at + what.size(), eol = text.find('\n', from);
        if (eol != std::string::npos) return text.substr(from, eol - from);
      }
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        reader_.join();
        ADD_FAILURE() << "serve ended early:\n" << output();
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no match in:\n" << output();
    return {};
  }
  int terminate() {
    ::kill(pid_, SIGTERM);
    return finish();
  }
  int finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

TEST(CliServe, ServesRegeneratesOnSaveAndTellsOpenPagesToReload) {
  test::TempDir home;
  ASSERT_TRUE(EnsureDefaultTemplateFile(home.path()));
  test::BlogBuilder b(home / "site.zdb", home.path());
  b.options([](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/blog/";
    o.BlogTitle = "First Title";
  });
  b.entry(test::Entry("Hello").at(2008, 5, 12).text("First words."));
  const std::string blog = b.build().string();

  ServeProcess serve({"--home", home.path().string(), "serve", blog, "--watch"});
  const std::string port = serve.await(" at http://127.0.0.1:");
  ASSERT_FALSE(port.empty());
  ASSERT_EQ(port.back(), '/');
  serve.await("Press Ctrl+C to stop.");
  const int p = std::stoi(port);
  const std::string home1 = test::Get(p, "/index.html");
  EXPECT_EQ(test::StatusOf(home1), 200);
  EXPECT_NE(home1.find("First Title"), std::string::npos);

  test::RawConnection events(p);
  events.send(std::string("GET ") + kReloadEventsPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_NE(events.readUntil(": connected").find(": connected"), std::string::npos);

  // A save of the blog by another program: the site is made again and the page told.
  test::CliResult set = test::RunCliIn(home.path(), {"options", blog, "101", "Second Title"});
  ASSERT_EQ(set.rc, 0) << set.out << set.err;
  EXPECT_NE(events.readUntil("event: reload").find("event: reload"), std::string::npos) << serve.output();
  const std::string home2 = test::Get(p, "/index.html");
  EXPECT_NE(home2.find("Second Title"), std::string::npos);
  // The reload script is in what was served, never in what was written.
  EXPECT_NE(home2.find("EventSource"), std::string::npos);
  const std::string onDisk = ReadWholeFile(home.path() / "HTML" / "site" / "index.html");
  EXPECT_NE(onDisk.find("Second Title"), std::string::npos);
  EXPECT_EQ(onDisk.find("EventSource"), std::string::npos);

  EXPECT_EQ(serve.terminate(), 0) << serve.output();
  EXPECT_NE(serve.output().find("Stopped."), std::string::npos);
  // One run for the start and one for the save: the run's own writes to the blog do
  // not start another.
  const std::string out = serve.output();
  std::size_t runs = 0;
  for (std::size_t at = 0; (at = out.find("Done!", at)) != std::string::npos; ++at) ++runs;
  EXPECT_EQ(runs, 2u) << out;
}

TEST(CliServe, RefusesABlogNotYetGeneratedAndWrongUsage) {
  test::TempDir home;
  ASSERT_TRUE(EnsureDefaultTemplateFile(home.path()));
  test::BlogBuilder b(home / "fresh.zdb", home.path());
  const std::string blog = b.build().string();
  ServeProcess serve({"--home", home.path().string(), "serve", blog});
  EXPECT_EQ(serve.finish(), 1);
  EXPECT_NE(serve.output().find("has not been generated yet"), std::string::npos) << serve.output();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"serve"}, {"serve", blog, "--port", "70000"}, {"serve", blog, "--port", "x"}}) {
    ServeProcess wrong([&] {
      std::vector<std::string> a{"--home", home.path().string()};
      a.insert(a.end(), args.begin(), args.end());
      return a;
    }());
    EXPECT_EQ(wrong.finish(), 2) << wrong.output();
  }
}

}  // namespace
}  // namespace lark
