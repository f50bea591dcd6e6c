// The Content-Type the preview server sends for a file of the site, by its extension.
#pragma once
#include <filesystem>
#include <string_view>

namespace lark {

// Letter case of the extension ignored; a type with text gets "; charset=utf-8" only
// where the generator writes UTF-8 (feeds, scripts, style sheets, JSON); pages keep the
// character set their template declares. Unknown extensions are sent as bytes.
std::string_view ContentTypeFor(const std::filesystem::path& file);

// Whether the file is a page into which the preview's reload script goes.
bool IsPage(const std::filesystem::path& file);

}  // namespace lark
