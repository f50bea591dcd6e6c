// Page names and file names made from what other programs call their items.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lark {

// "%C3%A9t%C3%A9" as "été"; a malformed escape is kept as it is.
std::string PercentDecoded(std::string_view text);
// A page name from a slug or title: letters (any script), digits, "-" and "_" kept,
// ASCII letters in lower case, every other run of characters one "-".
std::string PageNameFrom(std::string_view text);
// The local copy of an uploaded file: the part of the address after "/uploads/" (or the
// last part of its path) under folder. Nothing when that part would leave the folder.
std::optional<std::filesystem::path> LocalCopyOf(const std::string& address,
                                                 const std::filesystem::path& folder);

}  // namespace lark
