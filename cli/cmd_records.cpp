// Commands: add-picture, add-file. The question before a replacement is printed with
// its answer: OK with --yes, else Cancel.
#include "base/clock.h"
#include "cli/cli_app.h"
#include "store/blog_db.h"
#include "store/stored_files.h"

namespace lark::cli {

namespace {

// The answer is set before the file is added, because the question comes up during that call. The
// prompt starts out answering OK, so a run without --yes has to set Cancel expressly.
int RunAdd(CliContext& c, bool picture) {
  bool yes = c.takeFlag("--yes");
  if (c.args.size() != 2) return kUsage;
  c.prompt.setOkAnswer(yes);
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  SystemClock clock;
  RecordContext ctx{blog, c.prompt, c.status, clock};
  AddResult r = picture ? AddPicture(ctx, c.args[1]) : AddFile(ctx, c.args[1]);
  switch (r.outcome) {
    case AddOutcome::Added:
      c.out << "Added " << c.args[1] << '\n';
      return kOk;
    // A declined replacement is an answer, not an error, so the status is still success.
    case AddOutcome::Cancelled:
      c.out << "Nothing added\n";
      return kOk;
    case AddOutcome::Failed:
      c.err << "wrenpost-cli: not added: " << r.failure << '\n';
      return kFailed;
  }
  // Reached only by an outcome outside the three cases, which then counts as a failure.
  return kFailed;
}

}  // namespace

std::vector<CliCommand> RecordCommands() {
  return {
      {"add-picture", "add-picture BLOG.zdb FILE [--yes]",
       [](CliContext& c) { return RunAdd(c, true); }},
      {"add-file", "add-file BLOG.zdb FILE [--yes]",
       [](CliContext& c) { return RunAdd(c, false); }},
  };
}

}  // namespace lark::cli
