// The release process's step from a ZIP file, as zip or 7z made it, to an update
// archive: every local header the central directory lists gets the signature "WQ" 3 4.
#pragma once
#include <string>

namespace lark {

// Throws LarkError when the bytes are not a ZIP file whose directory lists its local
// headers (a damaged file, one already patched).
std::string ToUpdateArchive(std::string zip);

}  // namespace lark
