#include "publish/connection_count.h"

#include <gtest/gtest.h>

#include <optional>

namespace lark::test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(ConnectionCount, AutomaticGrowsWithTheRoundTripAndNumbersMeanWhatTheySay) {
  struct Case {
    int option;
    std::optional<microseconds> roundTrip;
    int uploads;
    int connections;
  };
  const Case cases[] = {
      // automatic on a near network, and when the client could not measure
      {0, microseconds(80), 1000, 4},
      {0, microseconds(1999), 1000, 4},
      {0, std::nullopt, 1000, 4},
      // one more for every 5 ms of round trip, up to 8
      {0, milliseconds(2), 1000, 4},
      {0, milliseconds(5), 1000, 5},
      {0, milliseconds(14), 1000, 6},
      {0, milliseconds(20), 1000, 8},
      {0, milliseconds(100), 1000, 8},
      // a connection must have 4 files to send; one connection always
      {0, milliseconds(100), 12, 3},
      {0, milliseconds(100), 3, 1},
      {0, milliseconds(100), 0, 1},
      {-3, milliseconds(40), 1000, 8},  // below the range: automatic too
      // a number is taken as it is, whatever the round trip, up to the files to send
      {1, milliseconds(100), 1000, 1},
      {3, microseconds(50), 1000, 3},
      {8, microseconds(50), 5, 5},
      {12, std::nullopt, 1000, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConnectionsForRun(c.option, c.roundTrip, c.uploads), c.connections)
        << "option " << c.option << ", round trip "
        << (c.roundTrip ? std::to_string(c.roundTrip->count()) + " us" : "unknown") << ", "
        << c.uploads << " uploads";
}

}  // namespace
}  // namespace lark::test
