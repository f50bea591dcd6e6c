// Pages made from compiled slices must equal, byte for byte, what the plain meaning of
// the passes gives: ordered whole-text replacements per slice, then over the page, then
// the command pass. The inputs are built from every variable name of both passes, the
// commands and their escapes, and fragments that join into names.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "templates/builtin_package.h"
#include "templates/compiled_page.h"
#include "templates/expand.h"
#include "tests/support/ordered_replacements.h"
#include "tests/support/random_pieces.h"

namespace lark {
namespace {

using test::OrderedReplacements;

// The names come from the step lists themselves, so a variable added to either pass is covered
// without a change here. The values passed in do not matter, as only the names are kept.
std::vector<std::string> AllNames() {
  std::vector<std::string> names;
  for (const auto& [name, value] : EntryVariableSteps({})) names.push_back(name);
  for (const auto& [name, value] : PageVariableSteps({}, {})) names.push_back(name);
  return names;
}

using Pieces = test::RandomPieces;

// Slice text: every name of both passes, commands, escapes and fragments.
std::vector<std::string> SlicePieces() {
  std::vector<std::string> p = AllNames();
  for (const char* s : {"<p>", "</p>", "x", " ", "[", "%", "]", "[%", "%]", "~~", "[%IFBLANK~~",
                        "[%IFNOTBLANK~~", "[%ifnotblank~~", "[%OTHER~~", "[%RANDOM%]", "**[**%",
                        "**%**]", "[%entry.ti", "tle%]", "[%mainpage.", "[%unknown.name%]",
                        "[[%", "%%]", "[%%]"})
    p.push_back(s);
  return p;
}

// Values: mostly plain text, as real values are, so that most pages take the short way;
// sometimes names or pieces of names, so that some must not.
std::vector<std::string> ValuePieces() {
  std::vector<std::string> p = {"a", "b c", "<a href=\"x.html\" class=\"entrylink\">x</a>",
                                "\" class=\"menulink\">", "%", "]", "%]", "~~", "TRUE", "",
                                "tle%]", "**", "RANDOM%]"};
  // Each plain piece goes in three times. That puts nine entries beside the thirteen above, and
  // since draws are uniform, about two in five give plain words or a space.
  for (int i = 0; i < 3; ++i)
    for (const char* s : {"plain words", "more", " "}) p.push_back(s);
  return p;
}

// Each field gets zero to three pieces from one source, chosen once for the whole entry. A field
// that draws no piece stays empty, which makes its variable vanish and lets its neighbours meet.
void RandomValues(Pieces& plain, Pieces& any, bool withNames, templateEntryVars& e) {
  Pieces& f = withNames ? any : plain;
  for (std::string* field :
       {&e.id, &e.title, &e.date, &e.dateWords, &e.text, &e.urlRelated, &e.teaser, &e.keywords,
        &e.sidebar, &e.customField1, &e.customField2, &e.customTitle1, &e.customTitle2,
        &e.metaDescription, &e.permalinkHref})
    *field = f.make(3);
}

void RandomValues(Pieces& plain, Pieces& any, bool withNames, templatePageVars& p,
                  templateGlobalVars& g) {
  Pieces& f = withNames ? any : plain;
  for (std::string* field : {&p.title, &p.menuTree, &p.priorLink, &p.priorHref, &p.nextLink,
                             &p.nextHref, &p.parentLink, &p.parentHref, &p.metaKeywords,
                             &p.metaDescription})
    *field = f.make(3);
  for (std::string* field :
       {&g.blogTitle, &g.blogUrl, &g.about, &g.monthLinksColumn, &g.monthLinksRow,
        &g.staticLinksColumn, &g.staticLinksRow, &g.navbarColumn, &g.navbarRow,
        &g.articleLinksColumn, &g.articleLinksRow, &g.parentSiteLink, &g.indexLink,
        &g.indexHref, &g.articleIndexLink, &g.articleIndexHref, &g.monthIndexLink,
        &g.monthIndexHref, &g.rss20Href, &g.rss091Href,
        &g.categoryIndexLink, &g.categoryLinksColumn, &g.categoryLinksRow, &g.recentLink,
        &g.recentHref})
    *field = f.make(3);
  for (std::string& tag : g.customTags) tag = f.make(2);
}

// Few pieces that join into names when a value between them vanishes or ends one.
std::vector<std::string> JoiningPieces() {
  return {"[%entry.ti", "tle%]", "[%entry.attachfile%]", "[%entry.title%]", "[", "x",
          "[%mainpage.", "title%]", "[%ISHOMEPAGE%]", "[%entry.date%]", "%]", "[%IFBLANK~~"};
}

struct RandomPages {
  const char* name;
  std::vector<std::string> slicePieces, plainValues;
  uint32_t seed;
};

class CompiledPageRandom : public testing::TestWithParam<RandomPages> {};

TEST_P(CompiledPageRandom, EqualsOrderedReplacementsAndCommands) {
  const RandomPages& param = GetParam();
  Pieces slices(param.slicePieces, param.seed);
  std::vector<std::string> withNames = param.plainValues;
  for (const std::string& n : AllNames()) withNames.push_back(n);
  for (const char* s : {"[", "[%", "[%entry.ti", "[%mainpage.ti", "[%IFBLANK~~"}) withNames.push_back(s);
  Pieces plain(param.plainValues, param.seed + 1), any(withNames, param.seed + 2);
  CompiledPage page;  // one page object for every case: clear() must forget all
  int joinedApart = 0;
  for (int i = 0; i < 4000; ++i) {
    TemplatePackage package;
    for (SliceTable& table : package.tables)
      for (int s = 1; s <= 6; ++s) table[static_cast<std::size_t>(s)] = slices.make(8);
    page.clear();
    // The same page again, its last parts made apart (as the archive's entries are, on
    // another thread) and appended whole; or, where that is refused, made in place.
    CompiledPage head, tail;
    const int parts = 1 + slices.below(4);
    const int apartFrom = slices.below(parts + 1);
    std::string reference;
    std::vector<std::function<void(CompiledPage&)>> steps;
    for (int k = 0; k < parts; ++k) {
      if (slices.below(5) == 0) {
        const std::string raw = slices.make(2);
        steps.push_back([raw](CompiledPage& to) { to.appendRaw(raw); });
        reference += raw;
        continue;
      }
      templateEntryVars e;
      RandomValues(plain, any, slices.below(4) == 0, e);
      const int t = 1 + slices.below(6), s = 1 + slices.below(6);
      steps.push_back([&package, e, t, s](CompiledPage& to) { to.appendSlice(package, t, s, e); });
      reference += OrderedReplacements(package.slice(t, s), EntryVariableSteps(e));
    }
    for (int k = 0; k < parts; ++k) {
      steps[static_cast<std::size_t>(k)](page);
      steps[static_cast<std::size_t>(k)](k < apartFrom ? head : tail);
    }
    if (head.appendMadeApart(tail)) {
      ++joinedApart;
    } else {
      for (int k = apartFrom; k < parts; ++k) steps[static_cast<std::size_t>(k)](head);
    }
    ASSERT_EQ(page.text(), reference) << "case " << i;
    ASSERT_EQ(head.text(), reference) << "case " << i << ", parts from " << apartFrom << " apart";
    templatePageVars p;
    p.pageKind = i % 9;
    templateGlobalVars g;
    RandomValues(plain, any, slices.below(4) == 0, p, g);
    std::string made;
    page.substitutePage(made, p, g);
    const std::string expected = OrderedReplacements(reference, PageVariableSteps(p, g));
    ASSERT_EQ(made, expected) << "case " << i << ": " << reference;
    std::string joined;
    head.substitutePage(joined, p, g);
    ASSERT_EQ(joined, expected) << "case " << i << ", parts from " << apartFrom << " apart";
    ASSERT_EQ(ResolveCommandsWith(made, 4711), ResolveCommandsWith(expected, 4711));
  }
  // Most pages of plain values join; the rest were made in place.
  EXPECT_GT(joinedApart, 400);
}

// The last argument turns each set's name into part of the test's name, so the names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CompiledPageRandom,
    testing::Values(RandomPages{"EveryNameAndCommand", SlicePieces(), ValuePieces(), 1999},
                    RandomPages{"JoiningFragments", JoiningPieces(),
                                {"", "", "tle%]", "title%]", "a", "%]"}, 2008}),
    [](const testing::TestParamInfo<RandomPages>& info) { return std::string(info.param.name); });

// A part that would take the page past its bound gives up as appending it here would.
TEST(CompiledPage, APartMadeApartKeepsThePageWithinItsBound) {
  for (const std::size_t partSize : {std::size_t{10}, std::size_t{11}}) {
    CompiledPage page, part;
    page.appendRaw(std::string(kMaxPageBytes - 10, 'a'));
    part.appendRaw(std::string(partSize, 'b'));
    if (partSize <= 10) {
      ASSERT_TRUE(page.appendMadeApart(part));
      EXPECT_EQ(page.text().size(), kMaxPageBytes);
    } else {
      EXPECT_THROW(page.appendMadeApart(part), PageTooLarge);
    }
  }
}

// CompileSlice sees only the slice's text and no values, so false means that a name could form
// across a replaced value or the slice's end, not that one will.
TEST(CompiledPage, SlicesThatMayJoinNamesAreNotInert) {
  struct Case {
    const char* slice;
    bool inert;
  };
  const Case cases[] = {
      {"<b>[%entry.title%]</b> [%mainpage.title%]", true},
      {"[%IFNOTBLANK~~[%entry.title%]~~x%]", true},
      {"[%unknown.name%][%entry.title%]", true},
      {"a [ b [%entry.title%]", true},
      {"[%entry.ti[%entry.attachfile%]tle%]", false},  // an empty value joins a name
      {"[[%entry.title%]", false},                     // a value may go on from "["
      {"[%[%thispage.title%]", false},
      {"[%entry.%[%entry.id%]", false},
      {"text ending in [%mainpage.", false},           // the next slice may end the name
      {"text ending in [", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CompileSlice(c.slice).inert, c.inert) << c.slice;
}

// BuildSliceTables must run after loading, as slice(t, s) reads the tables. EXPECT rather than
// ASSERT lets one run name every slice among the 36 that fails.
TEST(CompiledPage, TheBuiltInPackageTakesTheShortWay) {
  TemplatePackage package;
  LoadBuiltInTemplatePackage(package);
  BuildSliceTables(package);
  for (int t = 1; t <= 6; ++t)
    for (int s = 1; s <= 6; ++s)
      EXPECT_TRUE(CompileSlice(package.slice(t, s)).inert) << "template " << t << " slice " << s;
}

// The command pass as first written: a sweep reads its text one character at a time.
std::string SweepByCharacter(const std::string& in) {
  std::string out;
  std::size_t pos = 0;
  const std::size_t n = in.size();
  while (true) {
    std::size_t open = in.find("[%", pos);
    if (open == std::string::npos) return out + in.substr(pos);
    out += in.substr(pos, open - pos);
    std::size_t j = open + 2;
    // Nested openings are counted so that a command ends at its own "%]": in "[%a[%b%]c%]" depth
    // goes 1, 2, 1, 0 and the content is "a[%b%]c". The scan moves one character at a time, so in
    // a nested "[%]" the same "%" both opens and closes.
    int depth = 1;
    for (; j < n; ++j) {
      if (in[j] == '[' && j + 1 < n && in[j + 1] == '%') ++depth;
      else if (in[j] == '%' && j + 1 < n && in[j + 1] == ']' && --depth == 0) break;
    }
    // A command that is never closed takes all the remaining text as its content, and the sweep
    // ends once it is evaluated.
    const bool closed = j < n;
    std::string content = in.substr(open + 2, (closed ? j : n) - (open + 2));
    // Only the first "~~" splits: "IFBLANK~~x~~y" gives "IFBLANK" and "x~~y". Without one, substr
    // up to npos passes the whole content as the first argument and the second is empty.
    std::size_t split = content.find("~~");
    out += EvaluateCommand(content.substr(0, split),
                           split == std::string::npos ? "" : content.substr(split + 2));
    if (!closed) return out;
    pos = j + 2;
  }
}

// The order matters. The second sweep reads what the first put out, so a command that came through
// inside a result gets its turn. The escapes are undone last, because the "[%" they leave behind
// must not be read as a command.
std::string CommandsByCharacter(std::string s, int random) {
  s = test::ReplaceAll(s, "[%RANDOM%]", std::to_string(random));
  for (int sweep = 0; sweep < 2; ++sweep) s = SweepByCharacter(s);
  s = test::ReplaceAll(s, "**[**%", "[%");
  return test::ReplaceAll(s, "**%**]", "%]");
}

TEST(CommandPass, EqualsTheCharacterByCharacterSweepOnRandomTexts) {
  // Marks that overlap, such as "[%]" and "[%%]", are among the pieces because a faster scan could
  // pair their characters differently from the slow one.
  Pieces f({"[%", "%]", "[", "%", "]", "[%]", "[%%]", "~~", "x", " y ", "[%IFBLANK~~",
            "[%IFNOTBLANK~~", "[%ifblank~~", "[%NOPE~~", "[%RANDOM%]", "**[**%", "**%**]", "TRUE"},
           31337);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = f.make(14);
    ASSERT_EQ(ResolveCommandsWith(text, 42), CommandsByCharacter(text, 42)) << text;
  }
}

}  // namespace
}  // namespace lark
