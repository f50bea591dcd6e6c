// Commands: check-server.
#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "cli/companion.h"
#include "cli/full_commands.h"
#include "publish/check_server.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

int RunCheckServer(CliContext& c) {
  const bool repair = c.takeFlag("--repair");
  if (!c.takeAcceptedHostKey()) return kUsage;
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ServerCheckReport report =
      CheckServer(blog, job, repair ? ServerRepair::Always : ServerRepair::Never);
  // Differences are reported in red, which makes the exit status 1 (also after a
  // repair: the server did differ, and the next publishing run must mend it).
  return report.listed ? kOk : kFailed;
}

}  // namespace

std::vector<CliCommand> CheckServerCommands() {
  return {{kCheckServerHead.name, kCheckServerHead.usage, RunCheckServer}};
}

}  // namespace lark::cli
