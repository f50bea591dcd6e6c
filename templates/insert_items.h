// The items a template author can insert into a slice: variables and commands of the
// template language, with headings between the groups. Headings (and the final empty
// item) insert nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lark {

// The list of the slice editor `sliceNo` (1..6). The entry items are insertable only
// where an entry is expanded (the "Article" and "Each Entry" slices); elsewhere they are
// shown as headings ("--- " in front).
std::vector<std::string> InsertItems(int sliceNo);

// True for an item that inserts nothing: a heading ("---" or "-- " in front) or empty.
bool IsInsertHeading(std::string_view item);

// What replaces the selection when `item` is inserted over `selected`: "[%" + item +
// "%]" followed by the selected text; nullopt for a heading.
std::optional<std::string> InsertionFor(std::string_view item, std::string_view selected);

}  // namespace lark
