// The help's contents index: a text of bracketed entries "[level title|Topic]", read
// into the list the help viewer shows and the command line prints.
//
// Everything outside brackets is a remark and is dropped; an entry runs from a "[" to
// the next "]". The first character of an entry is its level ("0" to "3"), the rest up
// to the first "|" its title and what follows the topic name. An entry without "|" is
// listed with no topic. Entries keep their written order, and no more than
// kMaxContentsEntries are kept.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lark::help {

inline constexpr std::size_t kMaxContentsEntries = 150;

struct ContentsEntry {
  int level = 0;       // 0 to 3; a level character outside "0".."3" reads as 0
  std::string title;   // without the space that follows the level
  std::string topic;   // empty for an entry written without "|"
  bool operator==(const ContentsEntry&) const = default;
};

std::vector<ContentsEntry> ParseContentsIndex(std::string_view text);

// The entry whose topic name equals `topic` exactly, letter case included; when several
// do, the last of them. Nothing for a name that no entry carries (an empty name never
// matches, so it cannot pick an entry written without a topic).
std::optional<std::size_t> FindTopicEntry(const std::vector<ContentsEntry>& entries,
                                          std::string_view topic);

// The name under which a topic's document is stored: the topic name in upper case.
std::string TopicDocumentName(std::string_view topic);

}  // namespace lark::help
