/*
 * Decides in two passes whether a text lacks paragraph markup. LooksUnformatted first looks behind
 * each '<' with BlockTagAt and gives up at the first block tag, then walks the lines for text, a
 * blank line and text again.
 */
#include "editors/paragraph_check.h"

#include <array>
#include <cctype>

namespace lark {

namespace {

// Accepts the CR as blank because lines are split at LF alone, which leaves it at the end of a CR
// LF line.
bool Blank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r') return false;
  return true;
}

// A tag that already shapes the text into blocks, at `at` (just after '<').
bool BlockTagAt(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 16> kTags = {
      "p", "br", "div", "table", "ul", "ol", "li", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote", "hr"};
  if (at < text.size() && text[at] == '/') ++at;
  for (std::string_view tag : kTags) {
    if (text.size() - at < tag.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < tag.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[at + k])) == tag[k];
    if (!same) continue;
    // The name must end here, or "p" would match the start of "<param>".
    const std::size_t after = at + tag.size();
    if (after == text.size()) return true;
    const char c = text[after];
    if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

bool LooksUnformatted(std::string_view text) {
  for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1))
    if (BlockTagAt(text, i + 1)) return false;
  bool textBefore = false, blankAfterText = false;
  std::size_t start = 0;
  // A start equal to the size is still a line, the empty one after a final LF; the next step goes
  // past the size and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (Blank(line)) {
      if (textBefore) blankAfterText = true;
    } else {
      if (blankAfterText) return true;
      textBefore = true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace lark
