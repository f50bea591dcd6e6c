/*
 * Parses the two date styles found in feeds, exports and front matter and brings them to local
 * time. Both parsers walk the text with a position that small helpers move forward, check the
 * fields with Valid and then look at the zone. Without a zone the fields are returned as they
 * stand; with one, Shifted goes to UTC and UtcToLocal from there to this computer's time. Text
 * that does not fit gives an empty result instead of a guess.
 */
#include "import/source_dates.h"

#include <cctype>
#include <ctime>
#include <string>

#include "base/text.h"

namespace lark {

namespace {

// The month is tested before daysInMonth is asked about it. Second 60 passes as a leap second;
// when there is a zone, Shifted rolls it into the next minute.
bool Valid(const DateTime& t) {
  return t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DateTime::daysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 &&
         t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 61;
}

// Reads exactly n digits at pos.
bool Digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
  // On failure neither pos nor out changes, which lets NumericOffset try for minutes that may not
  // be there.
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += n;
  out = v;
  return true;
}

bool Take(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

void SkipSpaces(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

// "+hh:mm", "+hhmm", "-hh"; minutes east of UTC.
bool NumericOffset(std::string_view s, std::size_t& pos, int& minutes) {
  if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
  const int sign = s[pos] == '-' ? -1 : 1;
  ++pos;
  int h = 0, m = 0;
  if (!Digits(s, pos, 2, h)) return false;
  Take(s, pos, ':');
  if (pos < s.size()) Digits(s, pos, 2, m);
  // The sign covers hours and minutes alike: "-0330" gives -(3 * 60 + 30) = -210.
  minutes = sign * (h * 60 + m);
  return true;
}

DateTime Shifted(DateTime t, int minutesEastOfUtc) {
  // To UTC, then to local time.
  long long seconds = static_cast<long long>(t.dayNumber()) * 86400 + t.hour * 3600 + t.minute * 60 +
                      t.second - static_cast<long long>(minutesEastOfUtc) * 60;
  long days = static_cast<long>(seconds / 86400);
  long rest = static_cast<long>(seconds % 86400);
  // Division rounds toward zero, so a moment before day 0 leaves a negative rest: -3600 seconds
  // give day 0 and rest -3600, corrected to day -1 at 23:00.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  DateTime utc = DateTime::fromDayNumber(days);
  utc.hour = static_cast<int>(rest / 3600);
  utc.minute = static_cast<int>(rest / 60 % 60);
  utc.second = static_cast<int>(rest % 60);
  return UtcToLocal(utc);
}

}  // namespace

DateTime UtcToLocal(const DateTime& utc) {
  // Relies on dayNumber counting from 1 January 1970, as time_t does.
  const std::time_t when = static_cast<std::time_t>(utc.dayNumber()) * 86400 + utc.hour * 3600 +
                           utc.minute * 60 + utc.second;
  std::tm local{};
  // localtime_r applies the offset in force at that moment, summer time included; if it fails, the
  // UTC value is returned unchanged.
  if (!localtime_r(&when, &local)) return utc;
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

std::optional<DateTime> ParseIsoDate(std::string_view text) {
  const std::string_view s = TrimView(text);
  std::size_t pos = 0;
  DateTime t;
  t.hour = t.minute = t.second = 0;
  if (!Digits(s, pos, 4, t.year) || !Take(s, pos, '-') || !Digits(s, pos, 2, t.month) ||
      !Take(s, pos, '-') || !Digits(s, pos, 2, t.day))
    return std::nullopt;
  // A bare date means midnight local time.
  if (pos == s.size()) return Valid(t) ? std::optional(t) : std::nullopt;
  if (!Take(s, pos, 'T') && !Take(s, pos, 't') && !Take(s, pos, ' ')) return std::nullopt;
  if (!Digits(s, pos, 2, t.hour) || !Take(s, pos, ':') || !Digits(s, pos, 2, t.minute))
    return std::nullopt;
  if (Take(s, pos, ':') && !Digits(s, pos, 2, t.second)) return std::nullopt;
  if (Take(s, pos, '.') || Take(s, pos, ','))
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  // Checked before the zone is applied, since Shifted counts on a real calendar date.
  if (!Valid(t)) return std::nullopt;
  SkipSpaces(s, pos);
  if (pos == s.size()) return t;
  int offset = 0;
  if (Take(s, pos, 'Z') || Take(s, pos, 'z')) {
    offset = 0;
  } else if (s.substr(pos) == "UTC" || s.substr(pos) == "GMT") {
    pos = s.size();
  } else if (!NumericOffset(s, pos, offset)) {
    return std::nullopt;
  }
  SkipSpaces(s, pos);
  if (pos != s.size()) return std::nullopt;
  return Shifted(t, offset);
}

std::optional<DateTime> ParseRfc822Date(std::string_view text) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string_view s = TrimView(text);
  // The limit of 10 in the next test just admits "Wednesday,", whose comma is at 9. The week day
  // itself is skipped, not compared with the date.
  std::size_t pos = 0;
  // The week day, when given, ends in a comma.
  if (const auto comma = s.find(','); comma != std::string_view::npos && comma < 10) pos = comma + 1;
  SkipSpaces(s, pos);
  DateTime t;
  std::size_t start = pos;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  // One or two digits; this also keeps stoi from meeting an empty or overlong number.
  if (pos == start || pos - start > 2) return std::nullopt;
  t.day = std::stoi(std::string(s.substr(start, pos - start)));
  SkipSpaces(s, pos);
  if (pos + 3 > s.size()) return std::nullopt;
  const std::string month = AsciiLower(std::string(s.substr(pos, 3)));
  t.month = 0;
  for (int i = 0; i < 12; ++i)
    if (month == kMonths[i]) t.month = i + 1;
  if (!t.month) return std::nullopt;
  pos += 3;
  while (pos < s.size() && std::isalpha(static_cast<unsigned char>(s[pos]))) ++pos;  // "June"
  SkipSpaces(s, pos);
  start = pos;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  if (pos - start == 2) {
    // Two-digit years fall in 1950 to 2049: "03" gives 1903, then 2003, while "87" stays 1987.
    t.year = 1900 + std::stoi(std::string(s.substr(start, 2)));
    if (t.year < 1950) t.year += 100;
  } else if (pos - start == 4) {
    t.year = std::stoi(std::string(s.substr(start, 4)));
  } else {
    return std::nullopt;
  }
  SkipSpaces(s, pos);
  t.hour = t.minute = t.second = 0;
  // Unlike in ParseIsoDate, the time of day is required.
  if (!Digits(s, pos, 2, t.hour) || !Take(s, pos, ':') || !Digits(s, pos, 2, t.minute))
    return std::nullopt;
  if (Take(s, pos, ':') && !Digits(s, pos, 2, t.second)) return std::nullopt;
  if (!Valid(t)) return std::nullopt;
  SkipSpaces(s, pos);
  const std::string zone = AsciiUpper(std::string(s.substr(pos)));
  // Minutes east of UTC, so the US zones are negative: 10:00 EST has -300 and becomes 15:00 UTC.
  int offset = 0;
  if (zone.empty()) return t;
  if (zone == "GMT" || zone == "UT" || zone == "UTC" || zone == "Z") {
    offset = 0;
  } else if (zone == "EST") offset = -5 * 60;
  else if (zone == "EDT") offset = -4 * 60;
  else if (zone == "CST") offset = -6 * 60;
  else if (zone == "CDT") offset = -5 * 60;
  else if (zone == "MST") offset = -7 * 60;
  else if (zone == "MDT") offset = -6 * 60;
  else if (zone == "PST") offset = -8 * 60;
  else if (zone == "PDT") offset = -7 * 60;
  else {
    std::size_t zpos = 0;
    // An unknown zone name refuses the date instead of passing it off as local time.
    if (!NumericOffset(zone, zpos, offset) || zpos != zone.size()) return std::nullopt;
  }
  return Shifted(t, offset);
}

}  // namespace lark
