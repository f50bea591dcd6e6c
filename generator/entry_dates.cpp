/*
 * Turns dates into text in two steps: a pattern is read into a list of pieces, and the pieces are
 * then filled from the date and the locale's names. FormatEntryDates reads its fixed patterns once
 * and keeps the result, so a call costs only the filling. FormatDatePattern reads the caller's
 * pattern anew on every call. Both end in FormatPieces, so a letter means the same in either.
 */
#include "generator/entry_dates.h"

#include <utility>
#include <vector>

namespace lark {

namespace {

// Zero-padded decimal; dates are formatted for every entry of every run, so this stays
// clear of printf.
void AppendDigits(std::string& out, int value, int width) {
  char buf[12];
  // Digits come out lowest first, so they are gathered in buf and copied backwards: 7 at width 2
  // is stored as '7', '0' and appended as "07". A number longer than width keeps all its digits.
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 11);
  while (n < width) buf[n++] = '0';
  while (n > 0) out += buf[--n];
}

// The position must not lie beyond the end of the string, or compare throws; near the end the
// shorter rest simply fails to match.
bool At(const std::string& s, std::size_t i, const char* token) {
  return s.compare(i, std::char_traits<char>::length(token), token) == 0;
}

// A pattern read once into its pieces: an entry's dates are formatted for every entry of
// every run, and reading the letters again each time was most of the cost.
enum class Piece : char { Year, MonthName, Month, Day2, Day, Hour2, Hour, Minute, AmPm, TimeSeparator, Literal };

struct DatePieces {
  std::vector<std::pair<Piece, char>> pieces;  // the character for a Literal
  bool twelveHour = false;
};

DatePieces ReadDatePattern(const std::string& pattern) {
  DatePieces p;
  p.twelveHour = pattern.find("am/pm") != std::string::npos;
  std::size_t i = 0;
  while (i < pattern.size()) {
    // Longest letters first, as the pattern reads them.
    static const struct {
      const char* letters;
      Piece piece;
    } kLetters[] = {{"yyyy", Piece::Year}, {"mmmm", Piece::MonthName}, {"mm", Piece::Month},
                    {"dd", Piece::Day2},   {"d", Piece::Day},          {"hh", Piece::Hour2},
                    {"h", Piece::Hour},    {"nn", Piece::Minute},      {"am/pm", Piece::AmPm}};
    bool matched = false;
    for (const auto& l : kLetters) {
      if (At(pattern, i, l.letters)) {
        p.pieces.emplace_back(l.piece, '\0');
        i += std::char_traits<char>::length(l.letters);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // No letters matched, so one character is taken as it stands and the loop still moves on; a
    // single 'm' ends up here too.
    p.pieces.emplace_back(pattern[i] == ':' ? Piece::TimeSeparator : Piece::Literal, pattern[i]);
    i += 1;
  }
  return p;
}

std::string FormatPieces(const DatePieces& p, const DateTime& when, const LocaleNames& names) {
  std::string out;
  out.reserve(p.pieces.size() + 16);
  for (const auto& [piece, literal] : p.pieces) {
    switch (piece) {
      case Piece::Year: AppendDigits(out, when.year, 4); break;
      case Piece::MonthName: out += names.monthName(when.month); break;
      case Piece::Month: AppendDigits(out, when.month, 2); break;
      case Piece::Day2: AppendDigits(out, when.day, 2); break;
      case Piece::Day: AppendDigits(out, when.day, 1); break;
      case Piece::Hour2: AppendDigits(out, when.hour, 2); break;
      case Piece::Hour: {
        int h = when.hour;
        // Hours 0 and 12 both show as 12, and 15 as 3. Only this piece looks at twelveHour: "hh"
        // stays on the 24-hour clock even beside "am/pm".
        if (p.twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        AppendDigits(out, h, 1);
        break;
      }
      case Piece::Minute: AppendDigits(out, when.minute, 2); break;
      case Piece::AmPm: out += when.hour < 12 ? "am" : "pm"; break;
      case Piece::TimeSeparator: out += names.timeSeparator(); break;
      case Piece::Literal: out += literal; break;
    }
  }
  return out;
}

}  // namespace

std::string FormatDatePattern(const std::string& pattern, const DateTime& when,
                              const LocaleNames& names) {
  return FormatPieces(ReadDatePattern(pattern), when, names);
}

EntryDates FormatEntryDates(const DateTime& when, int format, const LocaleNames& names) {
  struct Patterns {
    const char* date;
    const char* words;
  };
  // A row's place is the option's value, so the order must stay. With English names and ':' as
  // separator, row 1 makes 14:07 on March 5, 2024 "2024-03-05 14:07" and "March 5, 2024  2:07 pm".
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
  constexpr int kCount = sizeof kFormats / sizeof kFormats[0];
  // A local static is initialized once even when several threads arrive together, and it is only
  // read afterwards, so threads preparing articles can share it.
  static const std::vector<std::pair<DatePieces, DatePieces>> kRead = [] {
    std::vector<std::pair<DatePieces, DatePieces>> read;
    for (const Patterns& p : kFormats) read.emplace_back(ReadDatePattern(p.date), ReadDatePattern(p.words));
    return read;
  }();
  const auto& [date, words] = kRead[format >= 0 && format < kCount ? format : 0];
  return {FormatPieces(date, when, names), FormatPieces(words, when, names)};
}

}  // namespace lark
