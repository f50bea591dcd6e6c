// Commands: template-check, template-preview.
#include "cli/cli_app.h"
#include "templates/package_format.h"
#include "templates/package_preview.h"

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

// Writes the packager's preview of a package into the program folder's preview folder
// and prints the index page's path, for scripts and for tests of the real pages.
int RunTemplatePreview(CliContext& c) {
  if (c.args.size() != 1) return kUsage;
  const std::filesystem::path path = c.args[0];
  // Read as the packager holds it; the preview's own load of its copy checks it.
  const std::vector<std::string> lines = ReadPackageFile(path);
  const std::filesystem::path index = BuildTemplatePreview(lines, path, c.home, c.status, c.prompt);
  if (index.empty()) return kFailed;
  c.out << index.string() << '\n';
  return kOk;
}

}  // namespace

std::vector<CliCommand> TemplateCommands() {
  return {{"template-check", "template-check FILE.tem", RunTemplateCheck},
          {"template-preview", "template-preview FILE.tem", RunTemplatePreview}};
}

}  // namespace lark::cli
