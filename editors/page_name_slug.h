// Page names made from titles: what a person would type for an address, and never the
// name another entry or category of the blog already has.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace lark {

// Lower-case ASCII letters and digits, words joined by single hyphens. Latin letters
// with accents lose them (é -> e, ß -> ss); every other character separates words.
// At most kLongestSlug characters, cut between words where possible. A title without
// one usable letter gives "page".
inline constexpr std::size_t kLongestSlug = 60;
std::string PageNameFromTitle(std::string_view title);

// `base` when it is free, else base-2, base-3, ... the first that `taken` refuses.
std::string UniquePageName(const std::string& base, const std::function<bool(const std::string&)>& taken);

}  // namespace lark
