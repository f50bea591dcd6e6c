/*
 * Starts from a default UpdateSource and overlays the settings file's update keys, so a file that
 * cannot be opened leaves every default standing.
 */
#include "update/update_settings.h"

#include <fstream>
#include <iterator>

#include "base/ini_text.h"

namespace lark {

UpdateSource ReadUpdateSource(const std::filesystem::path& settingsFile) {
  UpdateSource source;
  std::ifstream in(settingsFile, std::ios::binary);
  if (!in) return source;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [key, value] : ParseIniText(text)) {
    if (key == "Update/Site" && !value.empty()) source.site = value;
    if (key == "Update/PublicKey" && !value.empty()) source.publicKey = value;
    // Only the exact text "1" turns this on; "true" gives false.
    if (key == "Update/AllowPlainHttp") source.allowPlainHttp = value == "1";
  }
  return source;
}

}  // namespace lark
