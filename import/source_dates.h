// Dates as other programs write them, brought to the local time the blog file keeps.
// A date with a zone (an offset, "Z", "GMT", "UTC", or one of RFC 822's US zones) is
// converted to this computer's local time; a date without one is taken as local time.
#pragma once
#include <optional>
#include <string_view>

#include "base/date_time.h"

namespace lark {

// RSS: "Tue, 10 Jun 2003 04:00:00 GMT", the week day and seconds optional.
std::optional<DateTime> ParseRfc822Date(std::string_view text);
// Atom, Hugo, Jekyll: "2003-12-13T18:30:02Z", "2003-12-13T18:30:02.25+01:00",
// "2003-12-13 18:30:02 +0100", "2003-12-13 18:30", "2003-12-13".
std::optional<DateTime> ParseIsoDate(std::string_view text);
// A moment given in UTC, in local time.
DateTime UtcToLocal(const DateTime& utc);

}  // namespace lark
