// The built-in default package. Its bytes are compiled in from resources/default.tem
// by the build (cmake/Resources.cmake), which also copies the file beside the program.
#include "templates/builtin_package.h"

#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"

namespace lark {

// Defined in the generated source of the build.
std::string_view BuiltInTemplateData();
std::string_view JournalTemplateData();
std::string_view MagazineTemplateData();

std::string_view BuiltInTemplatePackageBytes() { return BuiltInTemplateData(); }
std::string_view JournalTemplatePackageBytes() { return JournalTemplateData(); }
std::string_view MagazineTemplatePackageBytes() { return MagazineTemplateData(); }

namespace {

bool EnsureFile(const std::filesystem::path& target, std::string_view bytes) {
  std::error_code ec;
  if (std::filesystem::exists(target, ec)) return true;
  try {
    WriteFileAtomically(target, bytes);
  } catch (const LarkError&) {
    return false;
  }
  return true;
}

}  // namespace

bool EnsureDefaultTemplateFile(const std::filesystem::path& programFolder) {
  return EnsureFile(programFolder / kDefaultTemplateFileName, BuiltInTemplatePackageBytes());
}

bool EnsureShippedTemplateFiles(const std::filesystem::path& programFolder) {
  const bool journal =
      EnsureFile(programFolder / kJournalTemplateFileName, JournalTemplatePackageBytes());
  const bool magazine =
      EnsureFile(programFolder / kMagazineTemplateFileName, MagazineTemplatePackageBytes());
  return journal && magazine;
}

}  // namespace lark
