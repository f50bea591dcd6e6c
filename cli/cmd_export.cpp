// Command: export BLOG --type xml|xls|xlsx|markdown [--dir DIR]. The file is named by the time
// the command started, as the export window names it by the time it opened; the last
// line printed is the file written.
#include "base/clock.h"
#include "base/job_context.h"
#include "cli/cli_app.h"
#include "cli/companion.h"
#include "cli/full_commands.h"
#include "export/export_blog.h"

namespace lark::cli {

namespace {

int RunExport(CliContext& c) {
  std::string type, dir;
  if (!c.takeOption("--type", type)) return kUsage;
  const bool hasDir = c.takeOption("--dir", dir);
  if (c.args.size() != 1) return kUsage;
  ExportRequest request;
  if (type == "xml")
    request.type = ExportType::Xml;
  else if (type == "xls")
    request.type = ExportType::Xls;
  else if (type == "xlsx")
    request.type = ExportType::Xlsx;
  else if (type == "markdown")
    request.type = ExportType::Markdown;
  else
    return kUsage;
  SystemClock clock;
  request.blogFile = c.args[0];
  request.folder = hasDir ? std::filesystem::path(dir) : c.home;
  request.baseName = clock.now().toCompact();
  JobContext job{c.log, c.status, c.prompt, clock};
  const auto written = ExportBlog(request, job);
  if (!written) return kFailed;
  c.out << written->string() << '\n';
  return c.log.sawRed() ? kFailed : kOk;
}

}  // namespace

std::vector<CliCommand> ExportCommands() {
  return {{kExportHead.name, kExportHead.usage, RunExport}};
}

}  // namespace lark::cli
