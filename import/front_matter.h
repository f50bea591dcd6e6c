// The front matter that Hugo and Jekyll put at the top of a Markdown file: YAML between
// "---" lines or TOML between "+++" lines, read by yaml-cpp and toml++. Only the keys an
// entry has a place for are taken; the others are named so the report can list them.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lark {

struct FrontMatter {
  std::string title;
  std::string date;  // as written; a TOML date-time in RFC 3339 form
  bool draft = false;
  std::vector<std::string> categories;
  std::vector<std::string> tags;
  std::string slug;
  std::string summary;
  std::string type;
  std::string keywords;     // a list is joined with ", "
  std::string description;
  // Entry fields no other program has; written by the Markdown export, under "larkpage".
  std::vector<std::pair<std::string, std::string>> own;
  std::vector<std::string> otherKeys;
};

struct MarkdownFile {
  std::optional<FrontMatter> front;  // none: the file has no front matter
  std::string body;
};

// Throws LarkError with the parser's reason when the front matter cannot be read.
MarkdownFile SplitFrontMatter(std::string_view text);

}  // namespace lark
