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
#include "tests/support/serve_process.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace lark {
namespace {

namespace fs = std::filesystem;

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

  test::ServeProcess serve({"--home", home.path().string(), "serve", blog, "--watch"});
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
  test::ServeProcess serve({"--home", home.path().string(), "serve", blog});
  EXPECT_EQ(serve.finish(), 1);
  EXPECT_NE(serve.output().find("has not been generated yet"), std::string::npos) << serve.output();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"serve"}, {"serve", blog, "--port", "70000"}, {"serve", blog, "--port", "x"}}) {
    test::ServeProcess wrong([&] {
      std::vector<std::string> a{"--home", home.path().string()};
      a.insert(a.end(), args.begin(), args.end());
      return a;
    }());
    EXPECT_EQ(wrong.finish(), 2) << wrong.output();
  }
}

}  // namespace
}  // namespace lark
