// DateTime::fromStorage reads a stored date by hand, for speed; it must accept and give
// exactly what the sscanf reading it replaced did, on any text a blog file may hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/date_time.h"

namespace lark {
namespace {

// The reading as it was: sscanf over the text up to its first NUL.
std::optional<DateTime> ScanfReading(const std::string& text) {
  DateTime t;
  int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour,
                      &t.minute, &t.second);
  if (n < 3) return std::nullopt;
  if (n < 6) {
    if (n < 4) t.hour = 0;
    if (n < 5) t.minute = 0;
    t.second = 0;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DateTime::daysInMonth(t.year, t.month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
      t.second > 59)
    return std::nullopt;
  return t;
}

std::string Shown(const std::optional<DateTime>& t) {
  if (!t) return "none";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", t->year, t->month, t->day, t->hour,
                t->minute, t->second);
  return buf;
}

void ExpectSameReading(const std::string& text) {
  EXPECT_EQ(Shown(DateTime::fromStorage(text)), Shown(ScanfReading(text)))
      << "text \"" << text << "\" (" << text.size() << " bytes)";
}

TEST(DateScan, ReadsTrickyTextsAsSscanfDid) {
  const std::vector<std::string> texts = {
      "2008-04-07 09:05:03", "2008-02-29 00:00:00", "2007-02-29 00:00:00",
      "2000-02-29 23:59:59", "1900-02-29 12:00:00", "2008-13-01 00:00:00",
      "2008-00-10 00:00:00", "2008-04-31 00:00:00", "2008-04-07 24:00:00",
      "2008-04-07 23:60:00", "2008-04-07 23:59:60", "2008-04-07", "2008-04-07 ",
      "2008-04-07 09", "2008-04-07 09:", "2008-04-07 09:05", "2008-04-07 09:05:",
      "2008-04-07 09:05:03.250", "2008-04-07T09:05:03", "2008-04-07\t\n09:05:03",
      "  2008-04-07 09:05:03", "2008 -04-07", "2008- 04-07", "2008-04 -07",
      "+2008-+04-+07 +09:+05:+03", "-2008-04-07 09:05:03", "2008--04-07", "2008-4-7 9:5:3",
      "0002008-0004-0007", "0-1-1", "2008-04-07 09 : 05", "2008-04-07 09: 05:03",
      "2008-04-07 -0:-0:-0", "2008-04-07 +:00", "2008-04-07 9:5:3xyz", "2008/04/07",
      "", " ", "-", "+", "2008", "2008-", "2008-04", "2008-04-", "junk", "\v\f\r2008-04-07",
      // Past int, and past long: held at long's limits, then cut to int.
      "2147483648-01-01", "-2147483649-01-01", "4294967296-01-01", "4294969296-01-01",
      "9223372036854775807-01-01", "9223372036854775808-01-01", "-9223372036854775808-01-01",
      "-9223372036854775809-01-01", "99999999999999999999999-01-01",
      "18446744073709551616-01-01", "-18446744073709551617-01-01",
      "2008-4294967297-01", "2008-01-4294967297", "2008-01-01 4294967296:00",
      std::string("2008-04-07\0 09:05:03", 20), std::string("2008-04\0-07", 11),
      "2008-04-07 09:05:03\xc2\xa0", "\xc2\xa0" "2008-04-07",
  };
  for (const std::string& text : texts) ExpectSameReading(text);
}

TEST(DateScan, ReadsRandomTextsAsSscanfDid) {
  // Texts near the stored form, with the characters the reading treats specially.
  std::string alphabet = "0123456789-- ::+\t\nx";
  alphabet.push_back('\0');
  std::mt19937 rng(1234567);
  for (int i = 0; i < 50000; ++i) {
    std::string text = "2008-04-07 09:05:03";
    const int edits = static_cast<int>(rng() % 5);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % (text.size() + 1);
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = c; break;
      }
    }
    ExpectSameReading(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace lark
