// What the template packager asks beyond yes and no: which files to open, save,
// attach or extract to. The window answers with file dialogs, the tests with scripted
// names. An empty path means the person cancelled.
#pragma once
#include <filesystem>
#include <string>

namespace lark {

class PackagerQuestions {
 public:
  virtual ~PackagerQuestions() = default;
  // A package to open ("Template Packages|*.tem|All Files|*.*"), starting in `start`.
  virtual std::filesystem::path choosePackageToOpen(const std::filesystem::path& start) = 0;
  // A name to save the package under (default extension ".tem").
  virtual std::filesystem::path choosePackageToSave(const std::filesystem::path& start) = 0;
  // A file to attach ("Pictures|*.gif;*.jpg;*.png|Programs|*.exe;*.zip|All Files|*.*").
  virtual std::filesystem::path chooseFileToAttach(const std::filesystem::path& start) = 0;
  // Where to write an attached file; `name` is offered (empty when it is not a plain
  // file name and so cannot be offered).
  virtual std::filesystem::path chooseExtractTarget(const std::filesystem::path& start,
                                                    const std::string& name) = 0;
};

}  // namespace lark
