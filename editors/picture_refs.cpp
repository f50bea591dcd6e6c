/*
 * Scans a text once for picture addresses, in img tags and in Markdown images. PictureRefsIn keeps
 * the start of the img tag it is in, and this decides which of the two forms it looks for. Both
 * hand the address's bounds to the Collector, which decodes it, drops repeats and keeps the order
 * of the text.
 */
#include "editors/picture_refs.h"

#include <cctype>
#include <set>

#include "base/text.h"

namespace lark {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "my%20cat.png" becomes "my cat.png". A '%' without two hex digits behind it stays as it is.
std::string Unescaped(std::string_view address) {
  std::string r;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '%' && i + 2 < address.size() && HexValue(address[i + 1]) >= 0 && HexValue(address[i + 2]) >= 0) {
      r += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
      i += 2;
    } else {
      r += address[i];
    }
  }
  return r;
}

// Repeats are found by the decoded, lower-cased name, so "Cat.png" and "c%61t.png" are one
// picture. Offset and length still describe the address as written, escapes included, so they fit
// the text and not the name.
struct Collector {
  std::vector<PictureRef> refs;
  std::set<std::string> seen;
  void add(std::string_view text, std::size_t start, std::size_t end) {
    const std::string_view address = text.substr(start, end - start);
    if (address.empty()) return;
    std::string name = Unescaped(address);
    if (!seen.insert(AsciiLower(name)).second) return;
    // Worked out before the name is moved into the list. It tests the decoded name, so an escaped
    // slash (%2F) counts as a folder too.
    const bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name.find(':') == std::string::npos;
    refs.push_back({std::move(name), start, end - start, plain});
  }
};

// After "src" at i (a whole word inside a tag): the attribute's value.
void ReadSrcValue(std::string_view text, std::size_t i, Collector& out) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size() || text[i] != '=') return;
  ++i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size()) return;
  if (text[i] == '"' || text[i] == '\'') {
    const char quote = text[i];
    const std::size_t end = text.find(quote, i + 1);
    // A quote that is never closed gives no address, rather than taking the rest of the text as
    // one.
    if (end == std::string_view::npos) return;
    out.add(text, i + 1, end);
    return;
  }
  std::size_t end = i;
  while (end < text.size() && !IsSpace(text[end]) && text[end] != '>') ++end;
  out.add(text, i, end);
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

}  // namespace

std::vector<PictureRef> PictureRefsIn(std::string_view text) {
  Collector out;
  std::size_t inTag = std::string_view::npos;  // where the img tag being read began
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      // A '<' begins a new tag whatever came before, so an unfinished img tag does not reach into
      // the next one. The character after "img" must not continue a word, which keeps "<imgx" out.
      inTag = i + 4 <= text.size() && EqualsNoCase(text.substr(i + 1, 3), "img") &&
                      (i + 4 == text.size() || !IsWordChar(text[i + 4]))
                  ? i
                  : std::string_view::npos;
      continue;
    }
    if (c == '>') {
      inTag = std::string_view::npos;
      continue;
    }
    if (inTag != std::string_view::npos) {
      // The white space required before "src" keeps "data-src" from matching, and the check behind
      // it does the same for "srcset".
      if (i + 3 <= text.size() && EqualsNoCase(text.substr(i, 3), "src") && i > 0 &&
          IsSpace(text[i - 1]) && (i + 3 == text.size() || !IsWordChar(text[i + 3])))
        ReadSrcValue(text, i + 3, out);
      continue;
    }
    // ![alt](address "title")
    if (c == '!' && i + 1 < text.size() && text[i + 1] == '[') {
      // The alternative text must stay on one line; otherwise a stray "![" could pair with a "]("
      // paragraphs later.
      const std::size_t close = text.find("](", i + 2);
      if (close == std::string_view::npos || text.substr(i + 2, close - i - 2).find('\n') != std::string_view::npos)
        continue;
      std::size_t start = close + 2;
      while (start < text.size() && text[start] == ' ') ++start;
      std::size_t end = start;
      if (start < text.size() && text[start] == '<') {
        end = text.find('>', start + 1);
        if (end == std::string_view::npos) continue;
        out.add(text, start + 1, end);
      } else {
        while (end < text.size() && !IsSpace(text[end]) && text[end] != ')') ++end;
        out.add(text, start, end);
      }
      // Goes on behind the address, so that its characters are not scanned again as markup.
      i = end;
    }
  }
  return out.refs;
}

}  // namespace lark
