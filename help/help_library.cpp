/*
 * Serves the embedded help by linear search over its table, handing out views of the embedded text
 * rather than copies, while the list of names is copied and sorted for the caller.
 */
#include "help/help_library.h"

#include <algorithm>

#include "help/help_data.h"

namespace lark::help {

std::string_view ContentsText() { return EmbeddedHelpContents(); }

std::optional<std::string_view> TopicDocument(std::string_view documentName) {
  for (const EmbeddedHelpFile& f : EmbeddedHelpTopics())
    if (f.name == documentName) return f.text;
  return std::nullopt;
}

std::vector<std::string> TopicDocumentNames() {
  std::vector<std::string> names;
  for (const EmbeddedHelpFile& f : EmbeddedHelpTopics()) names.emplace_back(f.name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lark::help
