// The help files as the build embeds them (cmake/EmbedHelp.cmake writes the source).
#pragma once
#include <span>
#include <string_view>

namespace lark::help {

struct EmbeddedHelpFile {
  std::string_view name;  // the document name: the file's name without ".html", upper case
  std::string_view text;
};

std::string_view EmbeddedHelpContents();
std::span<const EmbeddedHelpFile> EmbeddedHelpTopics();

}  // namespace lark::help
