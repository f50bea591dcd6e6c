// The help the program carries: the contents index and one HTML document per topic,
// built into the core from resources/help so that the command line, which links no
// window toolkit, reads the same help the viewer shows.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/contents_index.h"

namespace lark::help {

// The text of the contents index ("CONTENTS").
std::string_view ContentsText();
// The document stored under a name (a topic name in upper case); nothing when there is
// no such document.
std::optional<std::string_view> TopicDocument(std::string_view documentName);
// The names of every stored document, in upper case, sorted.
std::vector<std::string> TopicDocumentNames();

}  // namespace lark::help
