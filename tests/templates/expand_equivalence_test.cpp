// The variable passes are one linear scan; their meaning is the plain list of ordered
// whole-text replacements. These tests hold the scan to that meaning on inputs built
// to break it: values holding names, names split across values, values that vanish and
// join their neighbours into new names, brackets that never close.
#include <gtest/gtest.h>

#include <random>

#include "templates/expand.h"
#include "tests/support/ordered_replacements.h"
#include "tests/support/random_pieces.h"

namespace lark {
namespace {

using test::OrderedReplacements;

using Fragments = test::RandomPieces;

const std::vector<std::string> kEntryPieces = {
    "[%", "%]", "[", "%", "]", "x", " ", ".", "entry.", "title", "text", ".css", "[%entry.ti",
    "tle%]", "[%entry.", "date", ".words", "%]", "[%entry.title%]", "[%entry.text%]",
    "[%entry.text.css%]", "[%entry.date.words%]", "[%entry.teaser%]", "[%entry.id%]",
    "[%entry.attachfile%]", "[%entry.attachfile.href%]", "[%entry.permalink.href%]",
    "[%entry.custom.title.2%]", "[%Entry.Title%]", "[%mainpage.title%]", "[%%]", "[[%",
    "%%]"};

templateEntryVars RandomEntry(Fragments& f, int size) {
  templateEntryVars e;
  for (std::string* field :
       {&e.id, &e.title, &e.date, &e.dateWords, &e.text, &e.urlRelated, &e.teaser, &e.keywords,
        &e.sidebar, &e.customField1, &e.customField2, &e.customTitle1, &e.customTitle2,
        &e.metaDescription, &e.permalinkHref})
    *field = f.make(size);
  return e;
}

TEST(VariablePassEquivalence, EntryPassOnTrickyInputs) {
  templateEntryVars e;
  e.title = "T";
  e.text = "[%entry.ti";
  e.date = "tle%]";
  e.teaser = "";
  e.id = "[%entry.date.words%]";
  e.dateWords = "W[%entry.text%]";
  e.permalinkHref = "[%entry.title%]";
  const char* inputs[] = {
      // A value that vanishes joins its neighbours into a name of a later step...
      "[%entry.perma[%entry.attachfile%]link.href%]",
      // ...or of an earlier one, which stays.
      "[%entry.ti[%entry.attachfile%]tle%]",
      // Two values that form a name together: entry.text then entry.date.
      "[%entry.text%][%entry.date%]",
      // The name formed at step 8 is entry.title, whose step 10 is still to come.
      "[%entry.text%]x[%entry.date%]",
      "[%entry.id%]",
      "[[%entry.attachfile%]%entry.title%]",
      "[%[%entry.title%]%]",
      "[%entry.title%%]",
      "[%entry.title[%entry.title%]%]",
      "[%entry.date.words%][%entry.teaser%]",
      "[%entry.text.css%]tle%]",
      "[%entry.title",
      "%]%][%[%[%",
  };
  for (const char* in : inputs)
    EXPECT_EQ(SubstituteEntryVariables(in, e), OrderedReplacements(in, EntryVariableSteps(e)))
        << in;
}

TEST(VariablePassEquivalence, LongRunsOfBrackets) {
  // A three-step cascade: date completes "[%entry.ti" + "tle%]" into title, whose value
  // completes "[%entry.perma" + "link.href%]".
  templateEntryVars e;
  e.date = "tle";
  e.title = "link.href";
  e.permalinkHref = "P";
  e.text = std::string(300, '[') + "%entry.date%]";
  const std::string run(1000, '[');
  const std::string cascade = "[%entry.perma[%entry.ti[%entry.date%]%]%]";
  const std::string inputs[] = {
      run + cascade,
      cascade + run,
      run + cascade + run + cascade,
      run + "%entry.title%]",
      "[%entry.text%]",
      run + "[%entry.text%]" + run,
      run + "%entry.perma" + run + "[%entry.ti[%entry.date%]%]%]",
  };
  for (const std::string& in : inputs)
    EXPECT_EQ(SubstituteEntryVariables(in, e), OrderedReplacements(in, EntryVariableSteps(e)))
        << in.substr(0, 80);
}

TEST(VariablePassEquivalence, EntryPassOnRandomInputs) {
  Fragments f(kEntryPieces, 20080505);
  for (int i = 0; i < 8000; ++i) {
    templateEntryVars e = RandomEntry(f, 4);
    std::string text = f.make(12);
    std::string expected = OrderedReplacements(text, EntryVariableSteps(e));
    ASSERT_EQ(SubstituteEntryVariables(text, e), expected) << "case " << i << ": " << text;
  }
}

const std::vector<std::string> kPagePieces = {
    "[%", "%]", "[", "%", "]", "x", ".", "TRUE", "[%mainpage.ti", "tle%]", "[%thispage.ti",
    "[%custom.tag.", "1%]", "10%]", "3", "[%category.title%]", "[%category.text%]",
    "[%ISHOMEPAGE%]", "[%ISHIDDENPAGE%]", "[%mainpage.title%]", "[%thispage.title%]",
    "[%custom.tag.1%]", "[%custom.tag.2%]", "[%custom.tag.10%]", "[%linkto.prior%]",
    "[%linkto.prior.css%]", "[%linkto.next.month%]", "[%linkto.index.recententries%]",
    "[%links.by.month.column%]", "[%links.by.category.row.css%]", "[%linkto.rss20.href%]",
    "\" class=\"menulink\">", "\" class=\"entrylink\">", "\" class=\"navbtn\">", "<a href=\"",
    "[%IFBLANK~~", "~~", "[%entry.title%]"};

TEST(VariablePassEquivalence, PagePassOnRandomInputs) {
  Fragments f(kPagePieces, 4711);
  for (int i = 0; i < 3000; ++i) {
    templatePageVars p;
    p.pageKind = static_cast<int>(i % 9);
    for (std::string* field : {&p.title, &p.menuTree, &p.priorLink, &p.priorHref, &p.nextLink,
                               &p.nextHref, &p.parentLink, &p.parentHref, &p.metaKeywords,
                               &p.metaDescription})
      *field = f.make(3);
    templateGlobalVars g;
    for (std::string* field :
         {&g.blogTitle, &g.blogUrl, &g.about, &g.monthLinksColumn, &g.monthLinksRow,
          &g.staticLinksColumn, &g.navbarRow, &g.articleLinksRow, &g.parentSiteLink,
          &g.indexLink, &g.monthIndexHref, &g.rss20Href,
          &g.categoryIndexLink, &g.categoryLinksRow, &g.recentLink, &g.recentHref})
      *field = f.make(3);
    for (std::string& tag : g.customTags) tag = f.make(3);
    std::string text = f.make(12);
    std::string expected = OrderedReplacements(text, PageVariableSteps(p, g));
    ASSERT_EQ(SubstitutePageVariables(text, p, g), expected) << "case " << i << ": " << text;
  }
}

TEST(VariablePassEquivalence, CustomTagsNestedThroughEachOther) {
  templateGlobalVars g;
  g.blogTitle = "B";
  g.customTags[0] = "[%custom.tag.2%]";
  g.customTags[1] = "[%custom.tag.";
  g.customTags[2] = "3%]";  // tags 2 and 3 together name tag 3 again, whose step is over
  g.customTags[3] = "[%mainpage.ti";
  g.customTags[4] = "tle%][%linkto.index.recententries.href%]";
  g.recentHref = "r.html";
  const char* inputs[] = {"[%custom.tag.1%]", "[%custom.tag.2%][%custom.tag.3%]",
                          "[%custom.tag.4%][%custom.tag.5%]", "[%custom.tag.1%]1%]",
                          "[%main[%category.text%]page.title%]"};
  for (const char* in : inputs)
    EXPECT_EQ(SubstitutePageVariables(in, {}, g), OrderedReplacements(in, PageVariableSteps({}, g)))
        << in;
}

}  // namespace
}  // namespace lark
