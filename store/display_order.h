// The order in which entries are shown everywhere: the site's pages and feeds, the
// desktop's entry list, "the newest article". Newest first; entries of the same moment
// by their key, newest key first, so that the list in the window reads as the site does.
// The parallel entries reader keeps the same order in C++ (store/entries.cpp, ShownBefore).
#pragma once

namespace lark {

inline constexpr const char* kEntryDisplayOrder = "BlogDateTime DESC, BlogKey DESC";

}  // namespace lark
