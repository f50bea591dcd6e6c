#include "options/template_catalog.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/errors.h"
#include "base/safe_name.h"
#include "templates/package_format.h"
#include "base/text.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

bool HasTemExtension(const fs::path& path) { return AsciiLower(path.extension().string()) == ".tem"; }

// The description a package shows: its first line, decoded. A package without lines
// has none.
std::string DescriptionOf(const std::vector<std::string>& lines) {
  return lines.empty() ? std::string() : DescriptionText(lines.front());
}

// An absolute, tidy form of a folder for comparing, without a trailing separator.
std::string ComparableFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path full = fs::absolute(folder, ec);
  if (ec) full = folder;
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return AsciiLower(text);
}

}  // namespace

int TemplateCatalog::add(const std::string& name, const std::string& description) {
  int number = static_cast<int>(items_.size()) + 1;
  items_.push_back({name, number});
  if (number <= kDescriptionRoom) {
    descriptions_.resize(static_cast<size_t>(number));
    descriptions_[static_cast<size_t>(number - 1)] = description;
  }
  return number;
}

std::string TemplateCatalog::description(int number) const {
  if (number < 1 || number > static_cast<int>(descriptions_.size())) return {};
  return descriptions_[static_cast<size_t>(number - 1)];
}

int TemplateCatalog::positionOf(const std::string& name) const {
  std::string wanted = AsciiLower(name);
  for (size_t i = 0; i < items_.size(); ++i)
    if (AsciiLower(items_[i].name) == wanted) return static_cast<int>(i);
  return -1;
}

TemplateCatalog FindTemplatePackages(const fs::path& programFolder, Status& status,
                                     Prompt& prompt) {
  TemplateCatalog catalog;
  status.show("Status");
  status.message("Looking for Templates...");

  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && HasTemExtension(it->path())) found.push_back(it->path());
  }
  // The order of a folder listing is the file system's whim; an alphabetical list is
  // what the person expects to read.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    std::string la = AsciiLower(a.filename().string()), lb = AsciiLower(b.filename().string());
    return la != lb ? la < lb : a.filename().string() < b.filename().string();
  });

  for (const fs::path& path : found) {
    std::string name = path.filename().string();
    status.message("Found " + name);
    if (static_cast<int>(catalog.items().size()) + 1 > TemplateCatalog::kDescriptionRoom) {
      catalog.add(name);
      continue;
    }
    try {
      catalog.add(name, DescriptionOf(ReadPackageFile(path)));
    } catch (const std::exception& e) {
      catalog.add(name);
      status.close();
      prompt.error(e.what());
      return catalog;
    }
  }

  status.message("Complete...");
  status.close();
  return catalog;
}

bool LiesInFolder(const fs::path& file, const fs::path& folder) {
  if (ComparableFolder(file.parent_path()) == ComparableFolder(folder)) return true;
  // The same folder reached through another spelling (a link) is the same folder.
  std::error_code ec;
  return fs::equivalent(file.parent_path(), folder, ec) && !ec;
}

bool AddNewTemplate(const fs::path& chosen, const fs::path& programFolder,
                    TemplateCatalog& catalog, Prompt& prompt) {
  if (LiesInFolder(chosen, programFolder)) {
    prompt.information(
        "You have selected a template that is already in the Larkpage Directory. Please "
        "choose again.");
    return false;
  }
  fs::path copy = programFolder / chosen.filename();
  copy.replace_extension(".tem");
  // The copy's name becomes the option "Template File", which generation takes only as
  // a plain file name: a package it could never load is not copied at all.
  if (!IsSafeLeafName(copy.filename().string())) {
    prompt.error("Error. Template Package " + PrintableName(chosen.string()) +
                 " can not be used: \"" + PrintableName(copy.filename().string()) +
                 "\" is not a plain file name. Rename the file and choose it again.");
    return false;
  }
  std::vector<std::string> lines;
  try {
    lines = ReadPackageFile(chosen);
  } catch (const LarkError& e) {
    prompt.error(e.what());
    return false;
  }
  PackageCheck check = CheckPackageLines(lines);
  if (!check.good()) {
    prompt.error(OptionsCheckMessage(check, chosen.string()));
    return false;
  }
  try {
    WritePackageFile(copy, lines);
  } catch (const LarkError& e) {
    prompt.error(e.what());
    return false;
  }
  catalog.add(copy.filename().string(), DescriptionOf(lines));
  return true;
}

}  // namespace lark
