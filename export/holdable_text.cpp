/*
 * Copies text into a new string, either replacing what XML and spreadsheet cells cannot hold, one
 * UTF-8 sequence at a time, or turning line breaks into LF.
 */
#include "export/holdable_text.h"

#include "base/text.h"

namespace lark {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Needs n from Utf8SequenceLength at i and not 0; that keeps the look at the next two bytes inside
// the text.
bool Holdable(std::string_view text, std::size_t i, std::size_t n) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (n == 1) return b >= 0x20 || b == '\t' || b == '\n' || b == '\r';
  // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
  if (n == 3 && b == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
      static_cast<unsigned char>(text[i + 2]) >= 0xBE)
    return false;
  return true;
}

}  // namespace

std::string HoldableText(std::string_view text, bool* replaced) {
  *replaced = false;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0 || !Holdable(text, i, n)) {
      out += kReplacement;
      *replaced = true;
      // An invalid byte is passed alone, so the byte after it gets its own try; a refused
      // character is passed whole.
      i += n == 0 ? 1 : n;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return out;
}

std::string LineBreaksAsLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Passing the LF of a pair keeps it one break: CR CR LF gives two LFs, not three.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace lark
