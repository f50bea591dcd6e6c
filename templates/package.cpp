// Loading the template package, its slice tables and the run's fallbacks.
#include "templates/package.h"

#include "base/safe_name.h"
#include "templates/builtin_package.h"
#include "templates/package_format.h"

namespace lark {

namespace fs = std::filesystem;

const std::string& TemplatePackage::slice(int templateNo, int sliceNo) const {
  static const std::string kEmpty;
  if (templateNo < 1 || templateNo > 6 || sliceNo < 1 || sliceNo > 6) return kEmpty;
  return tables[static_cast<std::size_t>(templateNo - 1)][static_cast<std::size_t>(sliceNo)];
}

bool LoadTemplatePackage(TemplatePackage& package, const fs::path& path, Prompt& prompt) {
  package.lines.clear();
  PackageCheck check = CheckPackageFile(path, &package.lines);
  if (check.good()) return true;
  prompt.error(LoadCheckMessage(check, path.string()));
  return false;
}

void LoadBuiltInTemplatePackage(TemplatePackage& package) {
  package.lines = SplitPackageLines(BuiltInTemplatePackageBytes());
}

void BuildSliceTables(TemplatePackage& package) {
  // A record this short holds no real template: the page kind uses the Default Layout.
  constexpr std::size_t kShortestOwnRecord = 50;
  static const std::string kNoLine;
  auto lineAt = [&](std::size_t n) -> const std::string& {
    return n < package.lines.size() ? package.lines[n] : kNoLine;
  };
  for (std::size_t t = 1; t <= 6; ++t) {
    const std::string& own = lineAt(t);
    const std::string& used = RecordLength(own) < kShortestOwnRecord ? lineAt(1) : own;
    package.tables[t - 1] = SplitTemplateRecord(used);
  }
}

void LoadTemplatePackageForRun(TemplatePackage& package, const fs::path& programFolder,
                               const std::string& templateFile, Log& log, Prompt& prompt) {
  log.plain("Loading Template Package...");
  // The option comes from the blog file: a name that is not a plain file name would
  // make the program read from elsewhere, so it is not tried at all.
  bool loaded = IsSafeLeafName(templateFile) &&
                LoadTemplatePackage(package, programFolder / templateFile, prompt);
  if (!loaded) {
    log.red("Error opening template package: " + PrintableName(templateFile));
    if (!LoadTemplatePackage(package, programFolder / kDefaultTemplateFileName, prompt)) {
      log.red(std::string("Error opening default template package: ") +
              kDefaultTemplateFileName);
      log.red("Loading internal copy of default template package instead.");
      LoadBuiltInTemplatePackage(package);
    }
  }
  BuildSliceTables(package);
  log.plain("Loading Template Package complete...");
}

}  // namespace lark
