// Command: generate.
#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

int RunGenerate(CliContext& c) {
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  job.progress = &summary;
  return GeneratePages(blog, job).reachedEnd ? kOk : kFailed;
}

}  // namespace

std::vector<CliCommand> GenerateCommands() {
  return {{"generate", "generate BLOG.zdb", RunGenerate}};
}

}  // namespace lark::cli
