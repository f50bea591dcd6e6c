// Command: generate.
#include <string>

#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

// "--threads N": a whole number from 1 up; none leaves the run to the CPUs it may use.
bool TakeThreads(CliContext& c, GenerationSettings& settings) {
  // A missing option is no error: the settings keep their default and the result is true. False
  // means that a value was given and is unusable.
  std::string value;
  if (!c.takeOption("--threads", value)) return true;
  // With one to four digits and nothing else, stoul can neither throw nor overflow: "-1", "2x" and
  // "10000" are refused, 9999 is the most.
  if (value.empty() || value.size() > 4 ||
      value.find_first_not_of("0123456789") != std::string::npos)
    return false;
  settings.threads = static_cast<unsigned>(std::stoul(value));
  // "0" passes the digit test and is refused here.
  return settings.threads > 0;
}

int RunGenerate(CliContext& c) {
  GenerationSettings settings;
  if (!TakeThreads(c, settings)) {
    c.err << "--threads takes a whole number from 1 up\n";
    return kUsage;
  }
  if (c.args.size() != 1) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  ConsoleSummary summary(c.out);
  // The job keeps only a pointer, so the summary must live until GeneratePages returns.
  job.progress = &summary;
  return GeneratePages(blog, job, settings).reachedEnd ? kOk : kFailed;
}

}  // namespace

std::vector<CliCommand> GenerateCommands() {
  return {{"generate", "generate [--threads N] BLOG.zdb", RunGenerate}};
}

}  // namespace lark::cli
