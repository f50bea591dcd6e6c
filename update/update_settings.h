// Where the update check looks and whose signature it trusts, from the settings file:
//   [Update]
//   Site=https://updates.larkpage.org
//   PublicKey=<64 hexadecimal digits>
//   AllowPlainHttp=1   (only then is an http:// site used)
// Missing keys (or a missing file) give the built-in site and key.
#pragma once
#include <filesystem>

#include "update/update_check.h"

namespace lark {

UpdateSource ReadUpdateSource(const std::filesystem::path& settingsFile);

}  // namespace lark
