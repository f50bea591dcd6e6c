#include "generator/texts_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "store/field_codec.h"

namespace lark {
namespace {

std::string TextOf(std::size_t i) {
  return "entry " + std::to_string(i) + ": " + std::string(100 + i % 50, 'a' + static_cast<char>(i % 26));
}

// More threads than blocks, so that some wait for work that never comes.
constexpr unsigned kThreads = 4;
// The pools the texts are unpacked on: one that has the threads asked for, one that has
// fewer (the crew cannot be had, and take() unpacks every text itself), and none.
constexpr unsigned kPoolSizes[] = {kThreads, 2, 0};

// 300 entries span three blocks; every third text is left unpacked (an empty slot).
struct Fixture {
  std::vector<std::string> packed;
  std::vector<std::size_t> walk;
  Fixture() {
    for (std::size_t i = 0; i < 300; ++i)
      packed.push_back(i % 3 == 0 ? std::string() : ZlibCompress(TextOf(i)));
    for (std::size_t p = 0; p < packed.size(); ++p) walk.push_back(packed.size() - 1 - p);
  }
  std::string expected(std::size_t i) const { return i % 3 == 0 ? std::string() : TextOf(i); }
};

TEST(TextsAhead, WalkInOrderGetsEveryText) {
  Fixture f;
  for (unsigned size : kPoolSizes) {
    SCOPED_TRACE(size);
    WorkPool pool(size);
    TextsAhead ahead(f.packed, f.walk, pool, kThreads);
    for (std::size_t i : f.walk) ASSERT_EQ(ahead.take(i), f.expected(i)) << i;
  }
}

TEST(TextsAhead, TextsAskedAgainOrOutOfOrderAreStillRight) {
  Fixture f;
  f.walk.resize(200);  // the oldest 100 entries are not in the walk
  for (unsigned size : kPoolSizes) {
    SCOPED_TRACE(size);
    WorkPool pool(size);
    TextsAhead ahead(f.packed, f.walk, pool, kThreads);
    const std::size_t asks[] = {299, 299, 5, 150, 298, 150, 0, 100, 101, 297};
    for (std::size_t i : asks) EXPECT_EQ(ahead.take(i), f.expected(i)) << i;
  }
}

TEST(TextsAhead, DamagedTextStopsWithAnErrorAndOthersStillRead) {
  Fixture f;
  f.packed[290] = "not a zlib stream";
  for (unsigned size : kPoolSizes) {
    SCOPED_TRACE(size);
    WorkPool pool(size);
    TextsAhead ahead(f.packed, f.walk, pool, kThreads);
    EXPECT_EQ(ahead.take(299), f.expected(299));
    EXPECT_THROW(ahead.take(290), LarkError);
    EXPECT_EQ(ahead.take(289), f.expected(289));
    EXPECT_EQ(ahead.take(10), f.expected(10));
  }
}

TEST(TextsAhead, StoppingEarlyWaitsForTheWorkUnderWay) {
  Fixture f;
  {
    WorkPool pool(kThreads);
    TextsAhead ahead(f.packed, f.walk, pool, kThreads);
    EXPECT_EQ(ahead.take(299), f.expected(299));
  }  // destroyed with the next block still being unpacked: no crash, no leak (sanitizers)
  SUCCEED();
}

}  // namespace
}  // namespace lark
