// Commands: mark-all-new, mark-all-published. Nobody is at the keyboard, so the command
// answers the confirmation with Yes itself; the question is printed with that answer.
#include "cli/cli_app.h"
#include "generator/page_tracking.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

using MarkJob = bool (*)(StoreHandle, Prompt&, Status&, const std::atomic<bool>*);

int RunMark(CliContext& c, MarkJob job) {
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  c.prompt.setYesNoScript("Y");
  job(blog, c.prompt, c.status, nullptr);
  blog.CloseBlogFile();
  return kOk;
}

}  // namespace

std::vector<CliCommand> MarkCommands() {
  return {
      {"mark-all-new", "mark-all-new BLOG.zdb",
       [](CliContext& c) { return RunMark(c, MarkAllAsNew); }},
      {"mark-all-published", "mark-all-published BLOG.zdb",
       [](CliContext& c) { return RunMark(c, MarkAllAsPublished); }},
  };
}

}  // namespace lark::cli
