// Commands: publish.
#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "publish/ftp_blog.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

int RunPublish(CliContext& c) {
  int limit = kPublishToWebLimit;
  std::string limitText;
  if (c.takeOption("--limit", limitText)) {
    if (limitText.empty() || limitText.size() > 9 ||
        limitText.find_first_not_of("0123456789") != std::string::npos)
      return kUsage;
    limit = std::stoi(limitText);
    if (limit < 1) return kUsage;
  }
  std::string hostKey;
  if (c.takeOption("--accept-host-key", hostKey)) {
    if (hostKey.rfind("SHA256:", 0) != 0 || hostKey.size() < 8) return kUsage;
    c.prompt.setAcceptedHostKey(hostKey);
  }
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  // Nobody is at the desk to look at the server: the landing question is printed
  // and answered OK, as the person who asked for the run would.
  c.prompt.setOkAnswer(true);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  job.progress = &summary;
  PublishBlog(blog, limit, job);
  return kOk;
}

}  // namespace

std::vector<CliCommand> PublishCommands() {
  return {{"publish", "publish BLOG.zdb [--limit N] [--accept-host-key SHA256:...]", RunPublish}};
}

}  // namespace lark::cli
