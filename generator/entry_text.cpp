#include "generator/entry_text.h"

namespace lark {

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

}  // namespace lark
