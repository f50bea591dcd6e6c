// The built-in default package. Its bytes are compiled in from resources/default.tem
// by the build (cmake/Resources.cmake), which also copies the file beside the program.
#include "templates/builtin_package.h"

#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"

namespace lark {

// Defined in the generated source of the build.
std::string_view BuiltInTemplateData();

std::string_view BuiltInTemplatePackageBytes() { return BuiltInTemplateData(); }

bool EnsureDefaultTemplateFile(const std::filesystem::path& programFolder) {
  std::error_code ec;
  const std::filesystem::path target = programFolder / kDefaultTemplateFileName;
  if (std::filesystem::exists(target, ec)) return true;
  try {
    WriteFileAtomically(target, BuiltInTemplatePackageBytes());
  } catch (const LarkError&) {
    return false;
  }
  return true;
}

}  // namespace lark
