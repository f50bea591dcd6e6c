/*
 * Turns a title into a page name and finds a free variant of it. PageNameFromTitle reads the title
 * one code point at a time through NextCodePoint, spells each in ASCII, with Unaccented for those
 * beyond ASCII, and joins the words with hyphens before cutting the length. UniquePageName then
 * numbers the name for as long as the caller's test reports it taken.
 */
#include "editors/page_name_slug.h"

#include <cstdint>

namespace lark {

namespace {

// The ASCII spelling of a Latin-1 or Latin Extended-A letter; empty: not a letter we
// know how to spell, which then separates words.
std::string_view Unaccented(char32_t c) {
  if (c >= 0xC0 && c <= 0xC5) return "a";
  if (c >= 0xE0 && c <= 0xE5) return "a";
  switch (c) {
    case 0xC6: case 0xE6: return "ae";
    case 0xC7: case 0xE7: return "c";
    case 0xD0: case 0xF0: return "d";
    case 0xD1: case 0xF1: return "n";
    case 0xD7: return "";
    case 0xD8: case 0xF8: return "o";
    case 0xDE: case 0xFE: return "th";
    case 0xDF: return "ss";
    case 0xF7: return "";
    case 0xFF: return "y";
    case 0x152: case 0x153: return "oe";
    case 0x141: case 0x142: return "l";
    default: break;
  }
  if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return "e";
  if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return "i";
  if ((c >= 0xD2 && c <= 0xD6) || (c >= 0xF2 && c <= 0xF6)) return "o";
  if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return "u";
  if (c == 0xDD || c == 0xFD) return "y";
  // Latin Extended-A pairs its letters upper/lower; the common ones by their base.
  struct Range {
    char32_t from, to;
    const char* base;
  };
  // Both ends of a range are included. A letter in no range, such as 0x132, falls through to the
  // empty result and so separates words.
  static constexpr Range kExtended[] = {
      {0x100, 0x105, "a"}, {0x106, 0x10D, "c"}, {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},
      {0x11C, 0x123, "g"}, {0x124, 0x127, "h"}, {0x128, 0x131, "i"}, {0x134, 0x135, "j"},
      {0x136, 0x138, "k"}, {0x139, 0x140, "l"}, {0x143, 0x14B, "n"}, {0x14C, 0x151, "o"},
      {0x154, 0x159, "r"}, {0x15A, 0x161, "s"}, {0x162, 0x167, "t"}, {0x168, 0x173, "u"},
      {0x174, 0x175, "w"}, {0x176, 0x178, "y"}, {0x179, 0x17E, "z"},
  };
  for (const Range& r : kExtended)
    if (c >= r.from && c <= r.to) return r.base;
  return "";
}

// The next code point of a UTF-8 text; a broken sequence counts as one unusable byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte tells how many bytes follow: 0xC3 one, 0xE2 two, 0xF0 three. A continuation byte
  // in lead position (0x80 to 0xBF) gives -1, which must be tested before it is added to the
  // unsigned index.
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
  // bytes. For C3 A9 that is 3, then 3 * 64 + 0x29 = 0xE9, the letter é.
  char32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read again and may
      // be a good letter.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += extra + 1;
  return c;
}

}  // namespace

std::string PageNameFromTitle(std::string_view title) {
  std::string slug;
  bool gap = false;
  for (std::size_t i = 0; i < title.size();) {
    const char32_t c = NextCodePoint(title, i);
    std::string_view spelled;
    char ascii[2] = {0, 0};
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      ascii[0] = static_cast<char>(c);
      spelled = std::string_view(ascii, 1);
    } else if (c >= 'A' && c <= 'Z') {
      ascii[0] = static_cast<char>(c - 'A' + 'a');
      spelled = std::string_view(ascii, 1);
    } else if (c == '\'' || c == 0x2019) {
      continue;  // "don't" reads as one word
    } else if (c >= 0x80) {
      spelled = Unaccented(c);
    }
    if (spelled.empty()) {
      // A separator is only remembered here. The hyphen is written when the next letter comes, so
      // runs of separators give one hyphen and none stands at either end.
      gap = true;
      continue;
    }
    if (gap && !slug.empty()) slug += '-';
    gap = false;
    slug += spelled;
  }
  if (slug.size() > kLongestSlug) {
    // The search includes position 60, so a word that ends exactly at the limit stays whole. A
    // hyphen at 45 cuts there; one at 30 or before would lose too much, and the name is cut at 60
    // inside the word.
    const std::size_t cut = slug.rfind('-', kLongestSlug);
    slug.resize(cut != std::string::npos && cut > kLongestSlug / 2 ? cut : kLongestSlug);
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
  }
  return slug.empty() ? "page" : slug;
}

std::string UniquePageName(const std::string& base, const std::function<bool(const std::string&)>& taken) {
  if (!taken(base)) return base;
  // Ends only once the test returns false. The number is added after the cut, so a base of 60
  // characters becomes 62 with "-2".
  for (int n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace lark
