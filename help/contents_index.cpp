/*
 * Cuts the bracketed index text into entries in one forward pass, and looks topics up in the
 * resulting list by a linear search. The lookup returns a position, so it holds only while the
 * list keeps its order.
 */
#include "help/contents_index.h"

#include "base/text.h"

namespace lark::help {

std::vector<ContentsEntry> ParseContentsIndex(std::string_view text) {
  std::vector<ContentsEntry> entries;
  std::size_t pos = 0;
  while (entries.size() < kMaxContentsEntries) {
    std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;  // an unfinished entry is no entry
    std::string_view body = text.substr(open + 1, close - open - 1);
    pos = close + 1;
    // An empty "[]" is dropped before front() is called on it, and it does not count towards the
    // limit.
    if (body.empty()) continue;

    ContentsEntry entry;
    char level = body.front();
    entry.level = (level >= '0' && level <= '3') ? level - '0' : 0;
    body.remove_prefix(1);
    if (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    // "[2 Printing|Print]" gives level 2, title "Printing", topic "Print"; a second "|" would stay
    // in the topic.
    std::size_t bar = body.find('|');
    if (bar == std::string_view::npos) {
      entry.title = std::string(body);
    } else {
      entry.title = std::string(body.substr(0, bar));
      entry.topic = std::string(body.substr(bar + 1));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::size_t> FindTopicEntry(const std::vector<ContentsEntry>& entries,
                                          std::string_view topic) {
  if (topic.empty()) return std::nullopt;
  for (std::size_t i = entries.size(); i-- > 0;)
    if (entries[i].topic == topic) return i;
  return std::nullopt;
}

std::string TopicDocumentName(std::string_view topic) { return AsciiUpper(std::string(topic)); }

}  // namespace lark::help
