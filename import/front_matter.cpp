/*
 * Separates the YAML or TOML block at the top of a Markdown file from the text below it and reads
 * its keys into a FrontMatter. SplitFrontMatter asks Fence for a "---" block first, then for a
 * "+++" one, and passes the inside to FromYaml or FromToml. Both readers map the same key names,
 * list keys they do not know in otherKeys and turn the parser's errors into LarkError. A file
 * without an opening line is all body.
 */
#include "import/front_matter.h"

#include <yaml-cpp/yaml.h>

#include <sstream>
#include <toml++/toml.h>

#include "base/errors.h"

namespace lark {

namespace {

// The text between the opening line and the closing one, and where the body begins.
struct Fenced {
  // A view into the caller's text, valid only as long as that text is.
  std::string_view inside;
  std::size_t bodyAt = 0;
};

// Gives nothing when the text does not open with the mark, and throws when it opens but never
// closes.
std::optional<Fenced> Fence(std::string_view text, std::string_view mark) {
  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte-order mark some editors write
  // Gives the start of the next line when only blanks follow `from`, else nothing, so "----" or
  // "--- x" is no fence. The end of the text counts as a line end, which lets the closing line be
  // the last without a line break.
  auto lineEnd = [&](std::size_t from) {
    std::size_t p = from;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') return std::optional<std::size_t>(p + 1);
    if (p == text.size()) return std::optional<std::size_t>(p);
    return std::optional<std::size_t>();
  };
  if (text.substr(at, mark.size()) != mark) return std::nullopt;
  const auto opened = lineEnd(at + mark.size());
  if (!opened) return std::nullopt;
  // With "---\ntitle: A\n---\nHi" the inside starts at 4, the closing line is found at 13 and the
  // body begins at 17; the inside keeps its last line break.
  for (std::size_t line = *opened; line < text.size();) {
    if (text.substr(line, mark.size()) == mark)
      if (const auto closed = lineEnd(line + mark.size()))
        return Fenced{text.substr(*opened, line - *opened), *closed};
    const std::size_t next = text.find('\n', line);
    if (next == std::string_view::npos) break;
    line = next + 1;
  }
  throw LarkError("the front matter that begins with \"" + std::string(mark) + "\" is never closed");
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// A single value counts as a list of one; an empty string, a null or a map gives an empty list.
std::vector<std::string> YamlList(const YAML::Node& n) {
  std::vector<std::string> out;
  if (n.IsSequence())
    for (const auto& item : n) out.push_back(item.as<std::string>());
  else if (n.IsScalar() && !n.as<std::string>().empty())
    out.push_back(n.as<std::string>());
  return out;
}

FrontMatter FromYaml(std::string_view text) {
  FrontMatter f;
  YAML::Node root;
  try {
    root = YAML::Load(std::string(text));
  } catch (const YAML::Exception& e) {
    throw LarkError("the YAML front matter cannot be read: " + std::string(e.what()));
  }
  // Nothing between the fences, or comments alone, parses as null and gives default values.
  if (root.IsNull()) return f;
  if (!root.IsMap()) throw LarkError("the YAML front matter is not a list of keys and values");
  try {
    // A larkpage value that is not a map falls through to otherKeys, so it is named there rather
    // than lost.
    for (const auto& kv : root) {
      const std::string key = kv.first.as<std::string>();
      const YAML::Node& v = kv.second;
      if (key == "title") f.title = v.as<std::string>();
      else if (key == "date") f.date = v.as<std::string>();
      else if (key == "draft") f.draft = v.as<bool>();
      else if (key == "categories") f.categories = YamlList(v);
      else if (key == "tags") f.tags = YamlList(v);
      else if (key == "slug") f.slug = v.as<std::string>();
      else if (key == "summary") f.summary = v.as<std::string>();
      else if (key == "type") f.type = v.as<std::string>();
      else if (key == "keywords") f.keywords = JoinList(YamlList(v));
      else if (key == "description") f.description = v.as<std::string>();
      else if (key == "larkpage" && v.IsMap())
        for (const auto& own : v) f.own.emplace_back(own.first.as<std::string>(), own.second.as<std::string>());
      else f.otherKeys.push_back(key);
    }
  } catch (const YAML::Exception& e) {
    throw LarkError("the YAML front matter holds a value of the wrong kind: " + std::string(e.what()));
  }
  return f;
}

std::string TomlText(const toml::node& n) {
  if (auto s = n.value<std::string>()) return *s;
  // Dates and times have no string value in toml++, so they are written out through their stream
  // operators.
  if (n.is_date_time() || n.is_date() || n.is_time()) {
    std::ostringstream out;
    if (auto dt = n.as_date_time()) out << *dt;
    else if (auto d = n.as_date()) out << *d;
    else if (auto t = n.as_time()) out << *t;
    return out.str();
  }
  if (auto b = n.value<bool>()) return *b ? "true" : "false";
  if (auto i = n.value<int64_t>()) return std::to_string(*i);
  throw LarkError("the TOML front matter holds a value of the wrong kind");
}

std::vector<std::string> TomlList(const toml::node& n) {
  std::vector<std::string> out;
  if (auto a = n.as_array())
    for (const toml::node& item : *a) out.push_back(TomlText(item));
  else if (!TomlText(n).empty())
    out.push_back(TomlText(n));
  return out;
}

FrontMatter FromToml(std::string_view text) {
  FrontMatter f;
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    throw LarkError("the TOML front matter cannot be read: " + std::string(e.description()) + " (line " +
                    std::to_string(e.source().begin.line) + ")");
  }
  // toml++ keeps a table sorted by key, so own and otherKeys come in that order, not the file's.
  for (const auto& [k, v] : root) {
    const std::string key(k.str());
    if (key == "title") f.title = TomlText(v);
    else if (key == "date") f.date = TomlText(v);
    else if (key == "draft") {
      auto b = v.value<bool>();
      if (!b) throw LarkError("the TOML front matter's draft is not true or false");
      f.draft = *b;
    } else if (key == "categories") f.categories = TomlList(v);
    else if (key == "tags") f.tags = TomlList(v);
    else if (key == "slug") f.slug = TomlText(v);
    else if (key == "summary") f.summary = TomlText(v);
    else if (key == "type") f.type = TomlText(v);
    else if (key == "keywords") f.keywords = JoinList(TomlList(v));
    else if (key == "description") f.description = TomlText(v);
    else if (key == "larkpage" && v.is_table())
      for (const auto& [ok, ov] : *v.as_table()) f.own.emplace_back(std::string(ok.str()), TomlText(ov));
    else f.otherKeys.push_back(key);
  }
  return f;
}

}  // namespace

MarkdownFile SplitFrontMatter(std::string_view text) {
  MarkdownFile file;
  if (auto yaml = Fence(text, "---")) {
    file.front = FromYaml(yaml->inside);
    file.body = std::string(text.substr(yaml->bodyAt));
  } else if (auto toml = Fence(text, "+++")) {
    file.front = FromToml(toml->inside);
    file.body = std::string(text.substr(toml->bodyAt));
  } else {
    file.body = std::string(text);
  }
  return file;
}

}  // namespace lark
