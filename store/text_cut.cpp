/*
 * Counts the bytes that begin a code point, so a cut falls just before such a byte and never
 * inside a sequence.
 */
#include "store/text_cut.h"

namespace lark {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::string CutToChars(const std::string& text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
      // With n = 2, "aéb" is cut at byte 3, where the third character starts.
      if (chars == n) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::size_t CharCount(const std::string& text) {
  std::size_t chars = 0;
  for (unsigned char c : text)
    if (!IsContinuation(c)) ++chars;
  return chars;
}

}  // namespace lark
