// Commands: publish.
#include <optional>

#include "base/clock.h"
#include "base/errors.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "cli/companion.h"
#include "cli/due_look.h"
#include "cli/full_commands.h"
#include "publish/destination.h"
#include "publish/ftp_blog.h"
#include "publish/publish_due.h"
#include "publish/publish_preview.h"
#include "store/blog_lock.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

// A count of one to nine digits; false for anything else.
bool ParseCount(const std::string& text, int least, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::stoi(text);
  return value >= least;
}

// Nobody is at the desk to look at the server: the landing question is printed
// and answered OK, as the person who asked for the run would. Deleting more than the
// cap allows needs the number said beforehand, so that a script that generated from
// the wrong place cannot empty a live site. Publishing to another place than last
// time needs newDestination; a new place deletes nothing, so the cap is not asked.
void AnswerForUnattendedRun(CliContext& c, BlogDb& blog, int limit, int allowedDeletions,
                            bool newDestination) {
  c.prompt.setOkAnswer(true);
  if (EarlierDestination(blog)) {
    c.prompt.setYesNoScript(newDestination ? "Y" : "N");
  } else {
    const PublishPlan planned = PlanBlogRun(blog, limit, false);
    c.prompt.setYesNoScript(allowedDeletions >= planned.deletions ? "Y" : "N");
  }
}

int RunPublish(CliContext& c) {
  int limit = kPublishToWebLimit;
  std::string limitText;
  if (c.takeOption("--limit", limitText) && !ParseCount(limitText, 1, limit)) return kUsage;
  int allowedDeletions = 0;
  std::string allowText;
  if (c.takeOption("--allow-deletes", allowText) && !ParseCount(allowText, 0, allowedDeletions))
    return kUsage;
  const bool dryRun = c.takeFlag("--dry-run");
  const bool newDestination = c.takeFlag("--new-destination");
  if (!c.takeAcceptedHostKey()) return kUsage;
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  if (dryRun) {
    PreviewPublishBlog(blog, limit, c.log);
    return kOk;
  }
  AnswerForUnattendedRun(c, blog, limit, allowedDeletions, newDestination);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  job.progress = &summary;
  PublishBlog(blog, limit, job);
  return kOk;
}

// The timer's run: the look first (as wrenpost-cli makes it before handing over), then
// what is due, never to a new place.
int RunPublishDue(CliContext& c) {
  DueArgs args;
  if (!TakeDueArgs(c, args)) return kUsage;
  // One scheduled run at a time (a timer and the open desktop program may both start
  // one); a run that finds another at work leaves the blog to it.
  std::optional<BlogLock> lock;
  try {
    lock.emplace(args.blog);
  } catch (const LarkError& e) {
    c.out << e.what() << " The next run will publish what is due.\n";
    return kOk;
  }
  BlogDb blog(c.home);
  blog.OpenBlogFile(args.blog, c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  job.progress = &summary;
  PublishDue(blog, kPublishToWebLimit, job, [&] {
    AnswerForUnattendedRun(c, blog, kPublishToWebLimit, args.allowedDeletions, false);
  });
  return kOk;
}

}  // namespace

std::vector<CliCommand> PublishCommands() {
  return {{kPublishHead.name, kPublishHead.usage, RunPublish},
          {kPublishDueHead.name, kPublishDueHead.usage, RunPublishDue}};
}

}  // namespace lark::cli
