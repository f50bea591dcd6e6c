// The three passes of a template page: entry values, page and site values, commands.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "templates/expand.h"
#include "templates/package_format.h"

namespace lark {
namespace {

templatePageVars PageOfKind(int kind) {
  templatePageVars p;
  p.pageKind = kind;
  return p;
}

// The whole road of a page: page pass then command pass.
std::string Finish(const std::string& text, const templatePageVars& page = {},
                   const templateGlobalVars& site = {}) {
  return ResolveCommandsWith(SubstitutePageVariables(text, page, site), 7);
}

TEST(EntryPass, EveryVariableGivesItsField) {
  templateEntryVars e;
  e.id = "42";
  e.title = "Hello";
  e.date = "2008-05-05 14:07";
  e.dateWords = "May 5, 2008 14:07";
  e.text = "Body";
  e.urlRelated = "<A HREF=\"x\" class=\"entrylink\">See</A>";
  e.teaser = "Tease";
  e.keywords = "k1,k2";
  e.sidebar = "Side";
  e.customField1 = "F1";
  e.customField2 = "F2";
  e.customTitle1 = "T1";
  e.customTitle2 = "T2";
  e.metaDescription = "Desc";
  e.permalinkHref = "200805.html#e42";
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"[%entry.text.css%]", "<span class=\"entrytext\">Body</span>"},
      {"[%entry.date.css%]", "<span class=\"entrydate\">2008-05-05 14:07</span>"},
      {"[%entry.date.words.css%]", "<span class=\"entrydate\">May 5, 2008 14:07</span>"},
      {"[%entry.title.css%]", "<span class=\"entrytitle\">Hello</span>"},
      {"[%entry.url.related.css%]", e.urlRelated},
      {"[%entry.sidebar.css%]", "<span class=\"entrytext\">Side</span>"},
      {"[%entry.text%]", "Body"},
      {"[%entry.date%]", "2008-05-05 14:07"},
      {"[%entry.date.words%]", "May 5, 2008 14:07"},
      {"[%entry.title%]", "Hello"},
      {"[%entry.url.related%]", e.urlRelated},
      {"[%entry.id%]", "42"},
      {"[%entry.metatag.keywords%]", "k1,k2"},
      {"[%entry.metatag.description%]", "Desc"},
      {"[%entry.teaser%]", "Tease"},
      {"[%entry.sidebar%]", "Side"},
      {"[%entry.custom.field.1%]", "F1"},
      {"[%entry.custom.field.2%]", "F2"},
      {"[%entry.custom.title.1%]", "T1"},
      {"[%entry.custom.title.2%]", "T2"},
      {"[%entry.permalink.href%]", "200805.html#e42"},
      {"[%entry.attachfile%]", ""},
      {"[%entry.attachfile.href%]", ""},
      // Names are matched exactly, case included; others are left for the command pass.
      {"[%Entry.Title%]", "[%Entry.Title%]"},
      {"a[%entry.title%]b[%entry.title%]c", "aHellobHelloc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SubstituteEntryVariables(c.in, e), c.out) << c.in;
}

TEST(EntryPass, ValuesHoldingNamesFollowTheStepOrder) {
  templateEntryVars e;
  e.title = "T";
  e.id = "7";
  // entry.text comes before entry.title and entry.id: names in it are replaced.
  e.text = "see [%entry.title%] #[%entry.id%]";
  EXPECT_EQ(SubstituteEntryVariables("[%entry.text%]", e), "see T #7");
  // entry.teaser comes after entry.title: a title naming the teaser stays as written
  // until the command pass.
  e.teaser = "tease";
  e.title = "[%entry.text.css%] and [%entry.teaser%]";
  EXPECT_EQ(SubstituteEntryVariables("[%entry.title%]", e),
            "[%entry.text.css%] and tease");
  // Page variables inside an entry's value wait for the page pass.
  e.text = "[%mainpage.title%]";
  EXPECT_EQ(SubstituteEntryVariables("[%entry.text%]", e), "[%mainpage.title%]");
}

TEST(ExpandSlice, AppendsTheExpandedSliceAndLeavesThePageAlone) {
  TemplatePackage pkg;
  pkg.lines = NewPackageLines();
  pkg.lines[1] = JoinTemplateRecord({"1", "<h1>[%entry.title%]</h1>", "A:[%entry.text%]", "",
                                     "", "", "</html>", "", "", ""});
  BuildSliceTables(pkg);
  templateEntryVars e;
  e.title = "Hi";
  e.text = "body";
  // The page text already holds a name of the entry pass: it is not touched.
  std::string page = ExpandSlice(pkg, kDefaultLayout, "[%entry.title%]|", kStartOfPage, e);
  EXPECT_EQ(page, "[%entry.title%]|<h1>Hi</h1>");
  // Template 5's record is empty, so it expands the Default Layout's slices.
  page = ExpandSlice(pkg, kArticlePagesTemplate, page, kArticleSlice, e);
  EXPECT_EQ(page, "[%entry.title%]|<h1>Hi</h1>A:body");
  AppendSlice(page, pkg, kArticlePagesTemplate, kEndOfPage, e);
  EXPECT_EQ(page, "[%entry.title%]|<h1>Hi</h1>A:body</html>");
}

TEST(PagePass, StyledAndPlainForms) {
  templatePageVars p;
  p.title = "Page";
  p.priorLink = "<a href=\"200805.html\" class=\"menulink\">May 2008</a> ";
  p.priorHref = "200805.html";
  templateGlobalVars g;
  g.recentLink = "<A HREF=\"recent.html\" class=\"navbtn\">Recent Entries</A>";
  g.recentHref = "recent.html";
  g.rss20Href = "my-rss.xml";
  g.rss091Href = "my-index.rss";
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"[%thispage.title%]", "Page"},
      {"[%thispage.title.css%]", "<span class=\"pagetitle\">Page</span>"},
      {"[%linkto.prior.css%]", p.priorLink},
      {"[%linkto.prior.month%]", p.priorLink},
      {"[%linkto.prior%]", "<a href=\"200805.html\">May 2008</a> "},
      {"[%linkto.prior.href%]", "200805.html"},
      {"[%linkto.index.recententries%]", g.recentLink},
      {"[%linkto.index.recententries.css%]", g.recentLink},
      {"[%linkto.index.recententries.href%]", "recent.html"},
      {"[%linkto.rss20.href%]", "my-rss.xml"},
      {"[%linkto.rss091.href%]", "my-index.rss"},
      {"[%category.title%][%category.text%][%linkto.parent.category%]", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstitutePageVariables(c.in, p, g), c.out) << c.in;
}

TEST(PagePass, FlagsAreTrueOnlyOnTheirPageKind) {
  const char* flags[] = {"[%ISHOMEPAGE%]",    "[%ISINDEXPAGE%]",  "[%ISENTRYPAGE%]",
                         "[%ISARTICLEPAGE%]", "[%ISSTATICPAGE%]", "[%ISHIDDENPAGE%]"};
  for (int kind = 0; kind <= 8; ++kind)
    for (int f = 0; f < 6; ++f)
      EXPECT_EQ(SubstitutePageVariables(flags[f], PageOfKind(kind), {}),
                kind == f + 2 ? "TRUE" : "")
          << flags[f] << " on kind " << kind;
  const std::string home = "[%IFNOTBLANK~~[%ISHOMEPAGE%]~~<b>Home</b>%]";
  EXPECT_EQ(Finish(home, PageOfKind(kPageKindHome)), "<b>Home</b>");
  EXPECT_EQ(Finish(home, PageOfKind(kPageKindIndex)), "");
}

TEST(PagePass, CustomTagsHoldVariablesOfLaterSteps) {
  templateGlobalVars g;
  g.blogTitle = "Blog";
  g.recentHref = "recent.html";
  g.customTags[0] = "<i>[%custom.tag.2%]</i>";
  g.customTags[1] = "[%linkto.index.recententries.href%]|[%mainpage.title%]|[%nope%]";
  // Tag 2 comes after tag 1 and the recent href after both; mainpage.title came before
  // the tags, so it stays and the command pass removes it, like any unknown name.
  EXPECT_EQ(Finish("[%custom.tag.1%]", {}, g), "<i>recent.html||</i>");
  // A command in a tag sees later variables replaced, and earlier ones still as names.
  g.customTags[2] = "[%IFBLANK~~[%linkto.index.category%]~~no categories%]";
  EXPECT_EQ(Finish("[%custom.tag.3%]", {}, g), "no categories");
  g.customTags[2] = "[%IFBLANK~~[%thispage.title%]~~untitled%]";
  EXPECT_EQ(Finish("[%custom.tag.3%]", {}, g), "");
}

TEST(Commands, TheCasesOfTheLanguage) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"[%IFBLANK~~   ~~none%]", "none"},
      {"[%IFNOTBLANK~~a~~b~~c%]", "b~~c"},
      {"[%IFBLANK~~x%]", ""},
      {"[%IFBLANK~~%]", ""},
      {"[%IFNOTBLANK~~x%]", ""},
      {"[%ifnotblank~~x~~ yes %]", "yes"},
      {"[%IfBlank~~~~yes%]", "yes"},
      {"[% IFBLANK~~~~yes%]", ""},
      {"[%foo%]", ""},
      {"[%Entry.Title%]", ""},
      {"[%%]", ""},
      {"a[%%]b", "ab"},
      {"[%IFNOTBLANK~~x~~[%IFNOTBLANK~~y~~[%IFNOTBLANK~~z~~deep%]%]%]",
       "[%IFNOTBLANK~~z~~deep%]"},
      {"**[**%entry.title**%**]", "[%entry.title%]"},
      {"abc [%IFBLANK~~x", "abc "},
      {"abc [%", "abc "},
      {"abc [%IFBLANK~~~~yes", "abc yes"},
      {"no command %] here", "no command %] here"},
      {"[%IFNOTBLANK~~1~~[%RANDOM%]%]", "7"},
      {"a page ** with stars * and [ brackets ]", "a page ** with stars * and [ brackets ]"},
      {"**", "**"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveCommandsWith(c.in, 7), c.out) << c.in;
    // The pass a run uses, which draws its own number and skips texts without a command
    // or an escape, gives the same wherever no number is drawn.
    if (std::string_view(c.in).find("RANDOM") == std::string_view::npos) {
      EXPECT_EQ(ResolveCommands(c.in), c.out) << c.in;
    }
  }
}

TEST(Commands, EvaluateCommandTrimsOnlyWithAText) {
  EXPECT_EQ(EvaluateCommand("IFNOTBLANK", " \t a \r\n~~\t b c \n"), "b c");
  EXPECT_EQ(EvaluateCommand("IFBLANK", " \t\r\n~~x"), "x");
  // Without a "~~" the value is taken untrimmed and the text is empty.
  EXPECT_EQ(EvaluateCommand("IFBLANK", ""), "");
  EXPECT_EQ(EvaluateCommand("IFNOTBLANK", "   "), "");
  EXPECT_EQ(EvaluateCommand("IFBLANKX", "~~x"), "");
}

TEST(Commands, RandomIsOneNumberPerPage) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string out = ResolveCommands("[%RANDOM%] [%RANDOM%]");
    std::size_t space = out.find(' ');
    ASSERT_NE(space, std::string::npos);
    std::string a = out.substr(0, space), b = out.substr(space + 1);
    EXPECT_EQ(a, b);
    int n = std::stoi(a);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 999998);
    EXPECT_EQ(std::to_string(n), a);
    seen.insert(a);
  }
  // Twenty pages drawing from a million values: independent draws almost never repeat.
  EXPECT_GT(seen.size(), 15u);
}

// A page may grow to kMaxPageBytes and not a byte further, in either variable pass.
TEST(PageSize, APageThatWouldGrowPastTheLimitIsRefused) {
  const std::size_t part = kMaxPageBytes / 1024;
  ASSERT_EQ(part * 1024, kMaxPageBytes);
  auto copies = [](const std::string& name) {
    std::string s;
    for (int i = 0; i < 1024; ++i) s += name;
    return s;
  };
  templateGlobalVars letters, brackets;
  letters.customTags[0] = brackets.customTags[0] = copies("[%custom.tag.2%]");
  letters.customTags[1] = std::string(part, 'x');
  // Brackets that may each open a name take the scan's slow road, character by character.
  brackets.customTags[1] = std::string(part - 1024, 'x') + std::string(1024, '[');
  templateEntryVars e;
  e.text = copies("[%entry.sidebar%]");
  e.sidebar = std::string(part, 'y');
  TemplatePackage pkg;
  pkg.lines = NewPackageLines();
  pkg.lines[1] = JoinTemplateRecord({"1", "[%entry.text%]", "", "", "", "", "", "", "", ""});
  BuildSliceTables(pkg);

  struct Case {
    const char* what;
    std::function<std::string()> expand;
    bool fits;
  };
  const Case cases[] = {
      {"page pass at the limit",
       [&] { return SubstitutePageVariables("[%custom.tag.1%]", {}, letters); }, true},
      {"page pass one byte past",
       [&] { return SubstitutePageVariables("[%custom.tag.1%]!", {}, letters); }, false},
      {"page pass, a byte before",
       [&] { return SubstitutePageVariables("<[%custom.tag.1%]", {}, letters); }, false},
      {"brackets at the limit",
       [&] { return SubstitutePageVariables("[%custom.tag.1%]", {}, brackets); }, true},
      {"brackets one past",
       [&] { return SubstitutePageVariables("[%custom.tag.1%][", {}, brackets); }, false},
      {"entry pass at the limit",
       [&] { return SubstituteEntryVariables("[%entry.text%]", e); }, true},
      {"entry pass one byte past",
       [&] { return SubstituteEntryVariables("[%entry.text%].", e); }, false},
      {"a slice on a page that already holds text",
       [&] { return ExpandSlice(pkg, kDefaultLayout, "x", kStartOfPage, e); }, false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t size = 0;
    if (c.fits) {
      EXPECT_NO_THROW(size = c.expand().size());
      EXPECT_EQ(size, kMaxPageBytes);
    } else
      EXPECT_THROW(c.expand(), PageTooLarge);
  }
}

TEST(PageSize, TagsThatNameEachOtherStopAtTheLimit) {
  // Each tag holds ten copies of the next: a thousand million copies of the last one,
  // unless the expansion stops at the limit.
  templateGlobalVars g;
  for (int t = 0; t < 9; ++t)
    for (int i = 0; i < 10; ++i)
      g.customTags[static_cast<std::size_t>(t)] += "[%custom.tag." + std::to_string(t + 2) + "%]";
  g.customTags[9] = std::string(64 * 1024, 'z');
  EXPECT_THROW(SubstitutePageVariables("[%custom.tag.1%]", {}, g), PageTooLarge);
  // The same through an entry's values, whose copies the page pass then multiplies.
  templateEntryVars e;
  e.text = "[%entry.teaser%][%entry.teaser%]";
  e.teaser = g.customTags[0];
  EXPECT_THROW(SubstitutePageVariables(SubstituteEntryVariables("[%entry.text%]", e), {}, g),
               PageTooLarge);
  // With an empty last tag the page stays empty, but the copies would keep the scan busy.
  g.customTags[9].clear();
  EXPECT_THROW(SubstitutePageVariables("[%custom.tag.1%]", {}, g), PageTooLarge);
}

TEST(PageSize, AMillionNamesInsideValuesAreTheMost) {
  // Tag 1 puts in 1024 copies of tag 2, each of which puts in 1023 copies of the empty
  // tag 3: 1024 + 1024 * 1023 names replaced inside values, exactly the most allowed.
  templateGlobalVars g;
  for (int i = 0; i < 1024; ++i) g.customTags[0] += "[%custom.tag.2%]";
  for (int i = 0; i < 1023; ++i) g.customTags[1] += "[%custom.tag.3%]";
  ASSERT_EQ(1024u + 1024u * 1023u, kMaxNestedNames);
  EXPECT_EQ(SubstitutePageVariables("[%custom.tag.1%]<p>", {}, g), "<p>");
  // The page's own names do not count, however many.
  std::string own = "[%custom.tag.1%]";
  for (int i = 0; i < 1000; ++i) own += "[%custom.tag.3%]";
  EXPECT_EQ(SubstitutePageVariables(own, {}, g), "");
  // One more name inside a value is too many.
  g.customTags[0] += "[%custom.tag.4%]";
  EXPECT_THROW(SubstitutePageVariables("[%custom.tag.1%]", {}, g), PageTooLarge);
}

TEST(StripLinkClasses, RemovesEntryAndMenuClassesOnly) {
  EXPECT_EQ(StripLinkClasses("<a href=\"a\" class=\"entrylink\">A</a><a href=\"b\" "
                             "class=\"menulink\">B</a><a href=\"c\" class=\"navbtn\">C</a>"),
            "<a href=\"a\">A</a><a href=\"b\">B</a><a href=\"c\" class=\"navbtn\">C</a>");
}

}  // namespace
}  // namespace lark
