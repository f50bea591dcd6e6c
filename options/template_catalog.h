// The template packages the template options dialog offers: the ".tem" files in the
// program's folder, each with a number and (room permitting) its description, and the
// copying of new packages into that folder by "Add New Templates".
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/prompt.h"
#include "base/status.h"

namespace lark {

class TemplateCatalog {
 public:
  // Descriptions are kept for the numbers 1 to 499; later packages are listed without.
  static constexpr int kDescriptionRoom = 499;

  struct Item {
    std::string name;  // file name without folder
    int number = 0;    // 1, 2, ... in the order the items were listed
  };

  // Lists a name under the next number and returns that number. The description is
  // kept when the number has room for it.
  int add(const std::string& name, const std::string& description = {});

  const std::vector<Item>& items() const { return items_; }
  // The description of a number; empty without one.
  std::string description(int number) const;
  // The position of the first item named `name` without regard to case, or -1.
  int positionOf(const std::string& name) const;

 private:
  std::vector<Item> items_;
  std::vector<std::string> descriptions_;  // index number - 1
};

// Looks for "*.tem" files (ordinary files only) in the program's folder, reporting
// "Looking for Templates...", "Found <name>" and "Complete..." in the status window.
// Names are listed in the folder's alphabetical order, letter case ignored. A package
// that cannot be read ends the search with the error shown through the prompt; the
// packages listed so far stay listed.
TemplateCatalog FindTemplatePackages(const std::filesystem::path& programFolder, Status& status,
                                     Prompt& prompt);

// "Add New Templates" after the person chose `chosen`: refuses a package from the
// program's folder itself and damaged packages with their messages, otherwise writes it
// into the program's folder under its name with the extension ".tem" (replacing a file
// of that name) and lists it in the catalog, even when the name is listed already.
// Returns true when the package was copied.
bool AddNewTemplate(const std::filesystem::path& chosen, const std::filesystem::path& programFolder,
                    TemplateCatalog& catalog, Prompt& prompt);

// True when `file` lies directly in `folder`, folders compared without regard to case.
bool LiesInFolder(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace lark
