// The contents index: how a text of bracketed entries becomes the viewer's list, and
// how a topic name picks its entry.
#include <gtest/gtest.h>

#include <string>

#include "help/contents_index.h"

namespace lark::help {
namespace {

using Entries = std::vector<ContentsEntry>;

// The rows compare the whole list, so a lost, extra or reordered entry fails. The rule they pin
// down: the character after "[" is the level, the one after that is skipped, and the rest up to
// the next "]" splits at its first "|". In "[2  Two  spaces |T]" only one space goes as separator,
// which leaves the title " Two  spaces ".
TEST(ContentsIndex, ParsesEntries) {
  struct Case {
    const char* name;
    std::string text;
    Entries expected;
  };
  const Case cases[] = {
      {"levels and topics", "[0 Welcome|WelcomeFull][1 All my Blogs|BlogsAllMy]\n[2 Open Blog|BlogsOpen][3 Home Page|EntriesHomePages]",
       {{0, "Welcome", "WelcomeFull"}, {1, "All my Blogs", "BlogsAllMy"}, {2, "Open Blog", "BlogsOpen"},
        {3, "Home Page", "EntriesHomePages"}}},
      {"remarks outside brackets are dropped", "intro text\n[2 Open Blog|BlogsOpen]//2006\r\nmore | words [1 X|Y] tail",
       {{2, "Open Blog", "BlogsOpen"}, {1, "X", "Y"}}},
      {"entry without a bar has no topic", "[1 Just a heading][2 A|B]", {{1, "Just a heading", ""}, {2, "A", "B"}}},
      {"split at the first bar", "[2 A|B|C]", {{2, "A", "B|C"}}},
      {"an entry runs to the next closing bracket", "[2 A [x|T]", {{2, "A [x", "T"}}},
      {"empty brackets are no entry", "[][2 A|B]", {{2, "A", "B"}}},
      {"unfinished last entry is dropped", "[2 A|B][2 C|D", {{2, "A", "B"}}},
      {"level outside 0 to 3 reads as 0", "[7 Odd|Odd][x Other|Other]", {{0, "Odd", "Odd"}, {0, "Other", "Other"}}},
      {"level with nothing after it", "[2]", {{2, "", ""}}},
      {"title keeps inner spaces", "[2  Two  spaces |T]", {{2, " Two  spaces ", "T"}}},
      {"no brackets at all", "just a remark", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseContentsIndex(c.text), c.expected) << c.name;
}

TEST(ContentsIndex, KeepsAtMostOneHundredFiftyEntriesInOrder) {
  std::string text;
  // 160 entries are ten more than the limit, so T150 to T159 must be dropped and T149 must end the
  // list.
  for (int i = 0; i < 160; ++i) text += "[2 Title " + std::to_string(i) + "|T" + std::to_string(i) + "]\n";
  Entries entries = ParseContentsIndex(text);
  // ASSERT rather than EXPECT, because front() and back() on an empty list are undefined.
  ASSERT_EQ(entries.size(), kMaxContentsEntries);
  EXPECT_EQ(entries.front().topic, "T0");
  EXPECT_EQ(entries.back().topic, "T149");
}

TEST(ContentsIndex, FindsTopicExactlyAndTheLastMatch) {
  // Positions count from 0, so BlogsClose stands at 1 and at 4. Entry 2 has an empty topic, which
  // a plain comparison with "" would match.
  const Entries entries = ParseContentsIndex(
      "[0 Welcome|WelcomeFull][2 Close Blog|BlogsClose][2 No topic][2 Close Blog|EntriesClose]"
      "[3 Again|BlogsClose]");
  struct Case {
    const char* topic;
    // Position 0 is a real match, so "not found" needs a value of its own.
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"WelcomeFull", 0},
      {"BlogsClose", 4},       // the last of two entries
      {"EntriesClose", 3},
      {"welcomefull", std::nullopt},  // letter case counts
      {"Welcome", std::nullopt},      // a title is no topic name
      {"", std::nullopt},             // never the entry without a topic
      {"WelcomeFull ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTopicEntry(entries, c.topic), c.expected) << c.topic;
}

TEST(ContentsIndex, DocumentNameIsTheTopicInUpperCase) {
  // Lookup of a topic minds letter case but document names do not keep it, so two topics differing
  // only in case would share one document.
  EXPECT_EQ(TopicDocumentName("OptionsFTP"), "OPTIONSFTP");
  EXPECT_EQ(TopicDocumentName("PackageVariablesSliceCustom"), "PACKAGEVARIABLESSLICECUSTOM");
}

}  // namespace
}  // namespace lark::help
