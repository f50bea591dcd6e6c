// Commands: template-check.
#include "cli/cli_app.h"
#include "templates/package_format.h"

namespace lark::cli {

namespace {

// Applies the check every reader of packages applies and prints its verdict.
int RunTemplateCheck(CliContext& c) {
  if (c.args.size() != 1) return kUsage;
  const std::string& path = c.args[0];
  std::vector<std::string> lines;
  PackageCheck check = CheckPackageFile(path, &lines);
  if (!check.good()) {
    c.out << LoadCheckMessage(check, path) << '\n';
    return kFailed;
  }
  int attached = 0;
  for (const std::string& line : lines)
    if (ParseAttachedFileRecord(line)) ++attached;
  c.out << "Template Package [" << path << "] is good: " << lines.size() << " records, "
        << attached << " attached files\n";
  return kOk;
}

}  // namespace

std::vector<CliCommand> TemplateCommands() {
  return {{"template-check", "template-check FILE.tem", RunTemplateCheck}};
}

}  // namespace lark::cli
