/*
 * Trims, folds ASCII case, counts and cuts UTF-8 text, and measures single sequences. CharCount
 * and CutToChars both count the bytes that are not continuation bytes, so they agree with each
 * other, but neither checks that the text is well formed; Utf8SequenceLength does that.
 */
#include "base/text.h"

#include <algorithm>

namespace lark {

namespace {

// The cast matters: where char is signed, bytes from 0x80 up would be negative and non-ASCII
// letters would be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimSpaces(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  return text;
}

std::string AsciiUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
  return text;
}

std::string CutToChars(const std::string& text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
      // Cuts where character n + 1 begins: "aéb" with n = 2 is cut at byte 3 and gives "aé".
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

// Needs i < s.size(). The first byte sets the length and the range allowed for the second byte;
// later bytes may be 0x80 to 0xBF.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = at(i);
  std::size_t n;
  // Narrowed below to refuse overlong forms (E0 80 80), surrogates (ED A0 80) and code points
  // above 0x10FFFF (F4 90 80 80).
  unsigned char lo = 0x80, hi = 0xBF;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b == 0xE0) n = 3, lo = 0xA0;
  else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) n = 3;
  else if (b == 0xED) n = 3, hi = 0x9F;
  else if (b == 0xF0) n = 4, lo = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) n = 4;
  else if (b == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace lark
