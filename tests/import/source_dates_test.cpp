// The date forms of feeds and front matter, brought to local time (here UTC+1 in
// winter, UTC+2 in summer: a zone that shifts the clock shows a missing conversion).
#include <gtest/gtest.h>

#include <ctime>

#include "import/source_dates.h"
#include "tests/support/scoped_env.h"

namespace lark {
namespace {

class SourceDates : public ::testing::Test {
 protected:
  void SetUp() override { ::tzset(); }
  void TearDown() override {
    tz.set(std::nullopt);
    ::tzset();
  }
  test::ScopedEnv tz{"TZ", std::string("Europe/Berlin")};
};

TEST_F(SourceDates, Rfc822) {
  struct Case {
    const char* text;
    std::optional<DateTime> want;
  } cases[] = {
      {"Tue, 10 Jun 2003 04:00:00 GMT", DateTime{2003, 6, 10, 6, 0, 0}},
      {"10 Jun 2003 04:00 +0000", DateTime{2003, 6, 10, 6, 0, 0}},
      {"Sat, 01 Jan 2000 23:30:00 -0500", DateTime{2000, 1, 2, 5, 30, 0}},
      {"Sat, 01 Jan 2000 23:30:00 EST", DateTime{2000, 1, 2, 5, 30, 0}},
      {"1 January 99 12:00:00", DateTime{1999, 1, 1, 12, 0, 0}},  // no zone: local already
      {"Mon, 31 Feb 2003 04:00:00 GMT", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRfc822Date(c.text), c.want) << c.text;
}

TEST_F(SourceDates, Iso) {
  struct Case {
    const char* text;
    std::optional<DateTime> want;
  } cases[] = {
      {"2003-12-13T18:30:02Z", DateTime{2003, 12, 13, 19, 30, 2}},
      {"2003-12-13T18:30:02.25+01:00", DateTime{2003, 12, 13, 18, 30, 2}},
      {"2003-12-13 18:30:02 -0100", DateTime{2003, 12, 13, 20, 30, 2}},
      {"2003-12-31T23:30:00-01:00", DateTime{2004, 1, 1, 1, 30, 0}},
      {"2003-12-13 18:30", DateTime{2003, 12, 13, 18, 30, 0}},
      {"2003-12-13", DateTime{2003, 12, 13, 0, 0, 0}},
      {"2003-13-01", std::nullopt},
      {"2003-12-13T25:00:00Z", std::nullopt},
      {"2003-12-13T10:00:00 later", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIsoDate(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace lark
