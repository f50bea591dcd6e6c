/*
 * Turns dates into text and back, and into day numbers and back for arithmetic and weekdays.
 * Reading fills the six fields in order, stops at the first mismatch and checks the ranges only at
 * the end. The day-number pair counts years from March, which puts the leap day last in the year,
 * and both directions must use the same shift of 719468.
 */
#include "base/date_time.h"

#include <climits>
#include <cstdio>

namespace lark {

std::string DateTime::toStorage() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return buf;
}

std::string DateTime::toCompact() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute,
                second);
  return buf;
}

namespace {

bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" of glibc's sscanf: white space, an optional sign, at least one digit. The
// number is read as strtol reads it (held at the limits of long) and then cut to int.
bool ScanNumber(const char*& p, const char* end, int& out) {
  while (p != end && IsScanSpace(*p)) ++p;
  const char* s = p;
  bool negative = false;
  if (s != end && (*s == '+' || *s == '-')) negative = *s++ == '-';
  if (s == end || *s < '0' || *s > '9') return false;
  constexpr unsigned long long kMost = static_cast<unsigned long long>(LONG_MAX);
  unsigned long long magnitude = 0;
  bool over = false;
  for (; s != end && *s >= '0' && *s <= '9'; ++s) {
    // Further digits are still consumed, so that the next separator is sought after the whole
    // number.
    if (over) continue;
    if (magnitude > kMost / 10) {
      over = true;  // past LONG_MAX, even for a minus sign, with one more digit
      continue;
    }
    // A magnitude equal to kMost / 10 gets here, so the result can pass LONG_MAX by up to 2; the
    // unsigned type holds that and the tests below clamp it.
    magnitude = magnitude * 10 + static_cast<unsigned>(*s - '0');
  }
  long value;
  if (negative)
    value = over || magnitude > kMost ? LONG_MIN : -static_cast<long>(magnitude);
  else
    value = over || magnitude > kMost ? LONG_MAX : static_cast<long>(magnitude);
  // With a 64-bit long, 4294967297 becomes 1 here, so a huge number can still pass the range
  // checks.
  out = static_cast<int>(value);
  p = s;
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::fromStorage(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const char* p = text.data();
  const char* const end = p + text.size();
  DateTime t;
  int* const fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  // What comes before each number in "%d-%d-%d %d:%d:%d" (a space takes any white space).
  const char before[] = {0, '-', '-', ' ', ':', ':'};
  int n = 0;
  for (; n < 6; ++n) {
    if (before[n] == ' ') {
      while (p != end && IsScanSpace(*p)) ++p;
    } else if (before[n] != 0) {
      if (p == end || *p != before[n]) break;
      ++p;
    }
    if (!ScanNumber(p, end, *fields[n])) break;
  }
  // "2024-05" stops at n = 2 and is refused; "2024-05-07x" stops at n = 3 and reads as midnight.
  if (n < 3) return std::nullopt;
  if (n < 6) {
    if (n < 4) t.hour = 0;
    if (n < 5) t.minute = 0;
    t.second = 0;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

bool DateTime::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DateTime::daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

long DateTime::dayNumber() const {
  // Civil-from-days inverse (Howard Hinnant's algorithm), shifted so 0001-01-01 is 0.
  long y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first: y = -1 gives era -1 and
  // yoe 399, keeping yoe within 0..399.
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long mp = (month + 9) % 12;
  // Five months from March have 153 days; April 1 (mp = 1) gives 155 / 5 = 31, the length of
  // March.
  long doy = (153 * mp + 2) / 5 + day - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era 4 and doe 135080 add up to 719468, hence 0.
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

DateTime DateTime::fromDayNumber(long days) {
  long z = days + 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On the era's last day, 146096, the final term
  // makes it 145999 / 365 = 399; without it the year would be 400.
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  long m = mp < 10 ? mp + 3 : mp - 9;
  DateTime t;
  t.year = static_cast<int>(y + (m <= 2 ? 1 : 0));
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  return t;
}

int DateTime::isoWeekday() const {
  // 1970-01-01 was a Thursday.
  long w = (dayNumber() + 3) % 7;
  // The remainder follows the dividend's sign: 1969-12-28 is day -4, giving -1, then 6, so Sunday
  // = 7.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

}  // namespace lark
