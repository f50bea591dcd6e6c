#include "generator/entry_text.h"

#include <cctype>

namespace lark {

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string FormatEntryText(std::string_view text, bool htmlFormatting) {
  if (!htmlFormatting) return std::string(text);
  return ReplaceAll(ReplaceAll(text, "\r\n\r\n", "<P>"), "\r\n", "<BR>");
}

std::string SummarizeText(std::string_view text) {
  std::string out;
  std::size_t kept = 0;  // code points taken
  bool inTag = false;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (kept >= 256 && ch == ' ') break;
    if (ch == '<') {
      inTag = true;
      continue;
    }
    if (ch == '>') {
      inTag = false;
      continue;
    }
    if (inTag) continue;
    out += ch;
    if ((byte & 0xC0) != 0x80) ++kept;  // continuation bytes belong to their lead byte
  }
  if (kept > 240) out += "...";
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace lark
