// Command: import BLOG --from wxr|feed|markdown SOURCE [--media DIR] [--drafts]. Prints
// the import's report; exit 1 when something was left out, so a script notices.
#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "cli/companion.h"
#include "cli/full_commands.h"
#include "import/import_blog.h"
#include "store/blog_db.h"

namespace lark::cli {

namespace {

// The options are taken out first, so that the count of arguments covers only the blog and the
// source. Everything about the command line is checked before the blog is opened.
int RunImport(CliContext& c) {
  std::string from, media;
  if (!c.takeOption("--from", from)) return kUsage;
  const bool hasMedia = c.takeOption("--media", media);
  const bool drafts = c.takeFlag("--drafts");
  if (c.args.size() != 2) return kUsage;
  ImportRequest request;
  if (from == "wxr")
    request.format = ImportFormat::Wxr;
  else if (from == "feed")
    request.format = ImportFormat::Feed;
  else if (from == "markdown")
    request.format = ImportFormat::Markdown;
  else
    return kUsage;
  // A media folder goes with wxr only; with feed or markdown the command is refused rather than
  // the folder silently ignored.
  if (hasMedia && request.format != ImportFormat::Wxr) return kUsage;
  request.source = c.args[1];
  if (hasMedia) request.mediaFolder = media;
  request.includeDrafts = drafts;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  SystemClock clock;
  JobContext job{c.log, c.status, c.prompt, clock};
  const ImportReport report = ImportIntoBlog(blog, request, job);
  // The report is printed before the exit status is chosen, so an import that left something out
  // still shows its lines.
  for (const std::string& line : report.lines()) c.out << line << '\n';
  return report.leftOut.empty() ? kOk : kFailed;
}

}  // namespace

std::vector<CliCommand> ImportCommands() {
  return {{kImportHead.name, kImportHead.usage, RunImport}};
}

}  // namespace lark::cli
