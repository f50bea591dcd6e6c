// Command: serve BLOG [--port N] [--bind ADDRESS] [--watch]. Serves the blog's output
// folder for a browser on this machine until interrupted; with --watch it generates
// the site again whenever the blog file has been saved, and the open pages reload.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <mutex>

#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "cli/companion.h"
#include "cli/full_commands.h"
#include "generator/html_gen.h"
#include "preview/blog_watch.h"
#include "preview/preview_server.h"
#include "store/blog_db.h"
#include "store/output_folder.h"

namespace lark::cli {

namespace {

// A save writes the blog file several times within a few milliseconds.
constexpr std::chrono::milliseconds kQuietAfterSave{250};

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(text);
  return port >= 1 && port <= 65535;
}

// Generates on a connection of its own that is closed again, so that the blog is not
// held open between saves (the desktop program may be writing it).
bool Generate(CliContext& c, const std::filesystem::path& blogFile) {
  BlogDb blog(c.home);
  blog.OpenBlogFile(blogFile, c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  job.progress = &summary;
  return GeneratePages(blog, job).reachedEnd;
}

int RunServe(CliContext& c) {
  std::string portText, bind = "127.0.0.1";
  PreviewServerOptions options;
  if (c.takeOption("--port", portText) && !ParsePort(portText, options.port)) return kUsage;
  const bool otherAddress = c.takeOption("--bind", bind);
  const bool watch = c.takeFlag("--watch");
  if (c.args.size() != 1) return kUsage;
  const std::filesystem::path blogFile = c.args[0];
  options.bind = bind;

  // The threads started below inherit this mask, so that Ctrl+C and the end of a
  // session reach the wait at the bottom instead of one of them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::filesystem::path folder;
  {
    BlogDb blog(c.home);
    blog.OpenBlogFile(blogFile, c.prompt);
    folder = OutputFolder(blog);
  }
  if (watch && !Generate(c, blogFile)) return kFailed;
  if (!std::filesystem::is_directory(folder)) {
    c.log.red("The site of this blog has not been generated yet: " + folder.string() +
              " (run generate first, or serve with --watch).");
    return kFailed;
  }

  PreviewServer server(folder, options);
  if (otherAddress)
    c.log.red("Serving on " + bind + " as asked: other computers that can reach this address see the site.");
  c.log.plain("Serving " + folder.string() + " at " + server.address());
  std::mutex runs;
  std::unique_ptr<BlogWatch> watcher;
  if (watch) {
    watcher = std::make_unique<BlogWatch>(blogFile, kQuietAfterSave, [&] {
      std::lock_guard lock(runs);
      c.log.plain("The blog was saved: generating again.");
      try {
        Generate(c, blogFile);
      } catch (const std::exception& e) {
        c.log.red(e.what());
      }
      server.reload();
      c.log.plain("Open pages reload.");
      c.out.flush();
    });
    c.log.plain("Watching " + blogFile.string() + " for changes.");
  }
  c.log.plain("Press Ctrl+C to stop.");
  c.out.flush();

  int signal = 0;
  sigwait(&stopSignals, &signal);
  if (watcher) watcher->stop();
  server.stop();
  c.log.plain("Stopped.");
  return kOk;
}

}  // namespace

std::vector<CliCommand> ServeCommands() {
  return {{kServeHead.name, kServeHead.usage, RunServe}};
}

}  // namespace lark::cli
