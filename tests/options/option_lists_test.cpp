// How stored option numbers meet the dialogs' lists and check boxes.
#include <gtest/gtest.h>

#include "options/option_lists.h"

namespace lark {
namespace {

// Stored option numbers are turned into list positions, texts and ticks, and a stored destination
// into a start folder, with rows that include values no dialog would offer. An unusable number
// leads either to no selection or to a fixed default, depending on the list. The RSS item count is
// converted in both directions, so its two mappings must change together.
TEST(OptionLists, StoredNumberSelectsItsPositionOrNothing) {
  struct Case {
    int32_t stored;
    int items;
    // Valid positions run from 0 to items - 1, and -1 means no selection: 3 of 3 is already past
    // the end. The lowest int32_t is written as a subtraction because 2147483648 does not fit an
    // int.
    int position;
  } cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, -1}, {-1, 3, -1}, {5, 25, 5}, {24, 25, 24},
               {25, 25, -1}, {-2147483647 - 1, 8, -1}, {2147483647, 8, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ListPositionFromStored(c.stored, c.items), c.position)
        << c.stored << " of " << c.items;
}

TEST(OptionLists, RssItemCountOpensOnItsItemOrOn25) {
  // Counts 1 to 25 sit at count - 1, then 50, 75 and 100 follow at 25, 26 and 27. An unlisted
  // count is not rounded: 99 opens at position 24, which shows 25, not at 100.
  struct Case {
    int32_t stored;
    int position;
  } cases[] = {{1, 0},   {10, 9},  {25, 24}, {50, 25}, {75, 26}, {100, 27},
               {30, 24}, {0, 24},  {-5, 24}, {26, 24}, {99, 24}, {1000, 24}};
  for (const Case& c : cases) EXPECT_EQ(RssItemCountPosition(c.stored), c.position) << c.stored;
}

TEST(OptionLists, RssItemCountStoresTheNumberShown) {
  // Positions outside the list store 0, which is no listed count and so opens on 25 when read
  // back.
  struct Case {
    int position;
    int32_t stored;
  } cases[] = {{0, 1}, {9, 10}, {24, 25}, {25, 50}, {26, 75}, {27, 100}, {-1, 0}, {28, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(RssItemCountFromPosition(c.position), c.stored) << c.position;
  EXPECT_EQ(RssItemCountText(0), "1");
  EXPECT_EQ(RssItemCountText(kRssItemCountItems - 1), "100");
}

TEST(OptionLists, EveryListableRssCountSurvivesARoundTrip) {
  // Only this direction holds for every value: a stored 30 opens at 24 and would be stored again
  // as 25.
  for (int position = 0; position < kRssItemCountItems; ++position)
    EXPECT_EQ(RssItemCountPosition(RssItemCountFromPosition(position)), position);
}

TEST(OptionLists, PublishingLocationOtherThanFileCopyOpensAsFtp) {
  EXPECT_EQ(PublishingLocationPosition(0), 0);
  EXPECT_EQ(PublishingLocationPosition(1), 1);
  EXPECT_EQ(PublishingLocationPosition(7), 0);
  EXPECT_EQ(PublishingLocationPosition(-1), 0);
}

TEST(OptionLists, CheckBoxRules) {
  // The values 2 and -1 tell the three rules apart; 0 and 1 give the same answer under each.
  struct Case {
    int32_t stored;
    bool exactlyOne, positive, nonZero;
  } cases[] = {{0, false, false, false},
               {1, true, true, true},
               {2, false, true, true},
               {-1, false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsTicked(c.stored, CheckRule::ExactlyOne), c.exactlyOne) << c.stored;
    EXPECT_EQ(IsTicked(c.stored, CheckRule::Positive), c.positive) << c.stored;
    EXPECT_EQ(IsTicked(c.stored, CheckRule::NonZero), c.nonZero) << c.stored;
  }
  EXPECT_EQ(StoredTick(true), 1);
  EXPECT_EQ(StoredTick(false), 0);
}

TEST(OptionLists, FolderChooserStartsAtTheDestinationOrTheProgramFolder) {
  EXPECT_EQ(DestinationChooserStart("/srv/www", "/opt/lark"), "/srv/www");
  // Two characters are enough to be taken as a folder; a shorter destination gives the program
  // folder, ending in exactly one slash.
  EXPECT_EQ(DestinationChooserStart("ab", "/opt/lark"), "ab");
  EXPECT_EQ(DestinationChooserStart("", "/opt/lark"), "/opt/lark/");
  EXPECT_EQ(DestinationChooserStart("x", "/opt/lark/"), "/opt/lark/");
  // One letter is one character even when it takes two bytes.
  EXPECT_EQ(DestinationChooserStart("\xC3\xA9", "/opt/lark"), "/opt/lark/");
}

}  // namespace
}  // namespace lark
