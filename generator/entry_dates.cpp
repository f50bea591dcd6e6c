/*
 * Turns an entry's time into its two display texts by picking a pair of patterns and expanding
 * each one from left to right. Pattern letters are matched at the current position and the
 * replacement goes straight to the output, so letters inside a month name are never taken for
 * pattern letters.
 */
#include "generator/entry_dates.h"


namespace lark {

namespace {

// Zero-padded decimal; dates are formatted for every entry of every run, so this stays
// clear of printf.
void AppendDigits(std::string& out, int value, int width) {
  // Digits are collected lowest first and written out in reverse. The width is a minimum: 7 with
  // width 2 gives "07", while 123 with width 2 stays "123". Negative values become 0, and a width
  // above 12 would overrun the buffer.
  char buf[12];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 11);
  while (n < width) buf[n++] = '0';
  while (n > 0) out += buf[--n];
}

// compare cuts the range at the end of the string, so a token that would run past it simply
// doesn't match; i must not exceed the size.
bool At(const std::string& s, std::size_t i, const char* token) {
  return s.compare(i, std::char_traits<char>::length(token), token) == 0;
}

}  // namespace

std::string FormatDatePattern(const std::string& pattern, const DateTime& when,
                              const LocaleNames& names) {
  // Looked up in advance because "h" usually stands before "am/pm" in the pattern.
  const bool twelveHour = pattern.find("am/pm") != std::string::npos;
  std::string out;
  out.reserve(pattern.size() + 16);
  std::size_t i = 0;
  while (i < pattern.size()) {
    // Longer tokens are tested before their own beginnings: with "d" ahead of "dd", day 5 would
    // come out as "55" instead of "05".
    if (At(pattern, i, "yyyy")) {
      AppendDigits(out, when.year, 4);
      i += 4;
    } else if (At(pattern, i, "mmmm")) {
      out += names.monthName(when.month);
      i += 4;
    } else if (At(pattern, i, "mm")) {
      AppendDigits(out, when.month, 2);
      i += 2;
    } else if (At(pattern, i, "dd")) {
      AppendDigits(out, when.day, 2);
      i += 2;
    } else if (At(pattern, i, "d")) {
      AppendDigits(out, when.day, 1);
      i += 1;
    } else if (At(pattern, i, "hh")) {
      AppendDigits(out, when.hour, 2);
      i += 2;
    } else if (At(pattern, i, "h")) {
      int h = when.hour;
      // Hours 0 and 12 both show as 12, and 13 shows as 1. "hh" stays on the 24-hour clock even
      // beside "am/pm".
      if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
      AppendDigits(out, h, 1);
      i += 1;
    } else if (At(pattern, i, "nn")) {
      AppendDigits(out, when.minute, 2);
      i += 2;
    } else if (At(pattern, i, "am/pm")) {
      out += when.hour < 12 ? "am" : "pm";
      i += 5;
    } else if (pattern[i] == ':') {
      out += names.timeSeparator();
      i += 1;
    } else {
      out += pattern[i];
      i += 1;
    }
  }
  return out;
}

EntryDates FormatEntryDates(const DateTime& when, int format, const LocaleNames& names) {
  struct Patterns {
    const char* date;
    const char* words;
  };
  // The position in the table is the format number, so rows can't be reordered without changing
  // the dates of existing blogs, and a new row needs the bound below raised.
  static const Patterns kFormats[] = {
      {"yyyy-mm-dd hh:nn", "mmmm d, yyyy hh:nn"},
      {"yyyy-mm-dd hh:nn", "mmmm d, yyyy  h:nn am/pm"},
      {"yyyy-mm-dd", "mmmm d, yyyy"},
      {"yyyy-mm-dd hh:nn", "yyyy-mm-dd hh:nn"},
      {"yyyy-mm-dd", "yyyy-mm-dd"},
      {"dd-mm-yyyy", "dd-mm-yyyy"},
      {"dd-mm-yyyy hh:nn", "dd-mm-yyyy hh:nn"},
      {"dd-mm-yyyy h:nn am/pm", "dd-mm-yyyy h:nn am/pm"},
  };
  const Patterns& p = kFormats[format >= 0 && format <= 7 ? format : 0];
  return {FormatDatePattern(p.date, when, names), FormatDatePattern(p.words, when, names)};
}

}  // namespace lark
