// Dates, periods, text helpers and page addresses: the small values every page is built
// from.
#include <gtest/gtest.h>

#include "generator/entry_dates.h"
#include "generator/entry_text.h"
#include "generator/locale_names.h"
#include "generator/page_plan.h"
#include "generator/periods.h"
#include "base/text.h"

namespace lark {
namespace {

// The function-local static is built on the first call and then shared by the date, pattern and
// period tests. Naming the locale explicitly keeps the expected English month names independent of
// the machine's own settings.
const LocaleNames& Names() {
  static const LocaleNames names("C.UTF-8");
  return names;
}

TEST(LocaleNamesTest, ReadsMonthNamesAndSeparatorOfTheLocale) {
  EXPECT_EQ(Names().monthName(1), "January");
  EXPECT_EQ(Names().monthName(5), "May");
  EXPECT_EQ(Names().monthName(12), "December");
  // Months count from 1, so 0 and 13 lie just outside the range on either side; both give an empty
  // string rather than an error.
  EXPECT_EQ(Names().monthName(0), "");
  EXPECT_EQ(Names().monthName(13), "");
  EXPECT_EQ(Names().timeSeparator(), ":");
  // An unknown locale falls back to C rather than failing the run.
  LocaleNames unknown("xx_NOWHERE.UTF-8");
  EXPECT_EQ(unknown.monthName(2), "February");
}

TEST(EntryDatesTest, EveryFormat) {
  struct Case {
    int format;
    DateTime when;
    const char* date;
    const char* words;
  };
  const DateTime afternoon{2008, 5, 5, 14, 7, 0};
  // Formats 0, 1, 2, 8 and -1 spell the month out only in the words form, while 3 to 7 give the
  // same text in both. In format 1 the date keeps the 24-hour clock and the words use am/pm: 00:30
  // becomes 12:30 am and 12:00 becomes 12:00 pm. The two spaces before the hour are not padding,
  // since they also precede a two-digit hour. The out-of-range -1 has the same layout as format 0.
  const Case cases[] = {
      {0, afternoon, "2008-05-05 14:07", "May 5, 2008 14:07"},
      {1, afternoon, "2008-05-05 14:07", "May 5, 2008  2:07 pm"},
      {1, {2008, 5, 5, 0, 30, 0}, "2008-05-05 00:30", "May 5, 2008  12:30 am"},
      {1, {2008, 5, 5, 12, 0, 0}, "2008-05-05 12:00", "May 5, 2008  12:00 pm"},
      {2, afternoon, "2008-05-05", "May 5, 2008"},
      {3, afternoon, "2008-05-05 14:07", "2008-05-05 14:07"},
      {4, afternoon, "2008-05-05", "2008-05-05"},
      {5, afternoon, "05-05-2008", "05-05-2008"},
      {6, afternoon, "05-05-2008 14:07", "05-05-2008 14:07"},
      {7, {2008, 5, 5, 13, 5, 0}, "05-05-2008 1:05 pm", "05-05-2008 1:05 pm"},
      {8, afternoon, "2008-05-05 14:07", "May 5, 2008 14:07"},
      {-1, {2008, 12, 25, 9, 3, 0}, "2008-12-25 09:03", "December 25, 2008 09:03"},
  };
  for (const Case& c : cases) {
    EntryDates d = FormatEntryDates(c.when, c.format, Names());
    EXPECT_EQ(d.date, c.date) << "format " << c.format;
    EXPECT_EQ(d.dateWords, c.words) << "format " << c.format;
  }
}

// The letters of a pattern are read longest first, and whatever is not a letter is kept.
TEST(EntryDatesTest, PatternLettersAndTheTextAroundThem) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  const DateTime when{2008, 3, 7, 9, 4, 0};
  // A run longer than a known group is split from the left. "mmm" is read as "mm", giving 03, and
  // the leftover "m" is kept because a single m is not a pattern letter. A single "d" is one, so
  // "ddd" gives 07 and then 7. An incomplete "am/p" stays as typed.
  const Case cases[] = {
      {"yyyy", "2008"},          {"mmmm", "March"},          {"mmm", "03m"},
      {"mm/dd", "03/07"},        {"d.m", "7.m"},             {"ddd", "077"},
      {"hh:nn", "09:04"},        {"h:nn am/pm", "9:04 am"},  {"hhh", "099"},
      {"yyyyy", "2008y"},        {"on d mmmm, at hh", "on 7 March, at 09"},
      {"", ""},                  {"am/p", "am/p"},           {"nnn", "04n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDatePattern(c.pattern, when, Names()), c.expected) << c.pattern;
  // Past noon "h" is the 12-hour clock only with "am/pm" in the pattern.
  const DateTime evening{2008, 3, 7, 21, 4, 0};
  // The marker stands after the hour, so the whole pattern has to be searched for it before "h"
  // can be written: 21 becomes 9 here and stays 21 in the next check.
  EXPECT_EQ(FormatDatePattern("h am/pm", evening, Names()), "9 pm");
  EXPECT_EQ(FormatDatePattern("h", evening, Names()), "21");
}

TEST(PeriodsTest, NumbersAndLabelsFollowTheThursdayRule) {
  struct Case {
    DateTime when;
    int32_t week;
    const char* weekLabel;
  };
  // Weeks run from Monday to Sunday, and the number is the year, the two-digit month and the count
  // of the week's Thursday within that month. For 2008-05-12 the Thursday is May 15, the third in
  // May, hence 2008053. April 30 falls in the week of Thursday May 1 and so gets 2008051, while
  // June 1 still belongs to the fifth Thursday of May.
  const Case cases[] = {
      {{2008, 5, 12}, 2008053, "2008-05-12 to 2008-05-18"},
      {{2008, 6, 1}, 2008055, "2008-05-26 to 2008-06-01"},
      {{2008, 4, 30}, 2008051, "2008-04-28 to 2008-05-04"},
      {{2008, 5, 2}, 2008051, "2008-04-28 to 2008-05-04"},
      {{2008, 4, 27}, 2008044, "2008-04-21 to 2008-04-27"},
      // A week across the new year belongs to the year of its Thursday.
      {{2008, 12, 29}, 2009011, "2008-12-29 to 2009-01-04"},
      {{2010, 1, 1}, 2009125, "2009-12-28 to 2010-01-03"},
  };
  for (const Case& c : cases) {
    Period w = WeekPeriod(c.when);
    EXPECT_EQ(w.number, c.week) << c.when.toStorage();
    EXPECT_EQ(w.label, c.weekLabel) << c.when.toStorage();
  }
  // A month number is year * 100 + month, and a day number appends two more digits for the day, so
  // numbers of one kind sort by date.
  EXPECT_EQ(MonthPeriod({2008, 5, 12}, Names()), (Period{200805, "May 2008"}));
  EXPECT_EQ(DayPeriod({2008, 5, 12}), (Period{20080512, "2008-05-12"}));
  // A default-constructed DateTime lies in December 1899, so an entry whose date was never set
  // still gets a month number: 1899 * 100 + 12.
  EXPECT_EQ(MonthNumber(DateTime{}), 189912);
}

TEST(EntryTextTest, LineBreakFormatting) {
  EXPECT_EQ(FormatEntryText("a\r\n\r\nb\r\nc", EntryFormat::LineBreaks), "a<P>b<BR>c");
  // Breaks are consumed from the left, pairs first: of three CR LF, the first two become <P> and
  // the remaining one becomes <BR>.
  EXPECT_EQ(FormatEntryText("a\r\n\r\n\r\nb", EntryFormat::LineBreaks), "a<P><BR>b");
  EXPECT_EQ(FormatEntryText("a\r\n\r\nb", EntryFormat::OwnHtml), "a\r\n\r\nb");
  // Only the CR LF pair counts as a line end, so a lone LF passes through unchanged.
  EXPECT_EQ(FormatEntryText("lone\nLF", EntryFormat::LineBreaks), "lone\nLF");
}

TEST(EntryTextTest, TheOptionPicksTheFormatAndUnknownValuesChangeNothing) {
  // 3 and -1 stand for values beyond either end of the known options. They map to OwnHtml, the
  // format that returns the text as typed.
  const std::pair<int, EntryFormat> cases[] = {{0, EntryFormat::OwnHtml},
                                               {1, EntryFormat::LineBreaks},
                                               {2, EntryFormat::Markdown},
                                               {3, EntryFormat::OwnHtml},
                                               {-1, EntryFormat::OwnHtml}};
  for (const auto& [option, format] : cases) EXPECT_EQ(EntryFormatOf(option), format) << option;
}

TEST(EntryTextTest, MarkdownIsRenderedToHtml) {
  struct Case {
    const char* markdown;
    const char* html;
  };
  const Case cases[] = {
      {"Hello *world* and **you**", "<p>Hello <em>world</em> and <strong>you</strong></p>\n"},
      // Typed in the editor: CR LF line ends, a blank line between paragraphs.
      {"one\r\n\r\ntwo", "<p>one</p>\n<p>two</p>\n"},
      {"# Title\r\n- a\r\n- b", "<h1>Title</h1>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
      {"[site](http://example.com/)", "<p><a href=\"http://example.com/\">site</a></p>\n"},
      {"| A | B |\r\n|---|---|\r\n| 1 | 2 |",
       "<table>\n<thead>\n<tr>\n<th>A</th>\n<th>B</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
       "<td>1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n"},
      {"~~gone~~ www.example.com", "<p><del>gone</del> <a href=\"http://www.example.com\">www.example.com</a></p>\n"},
      // HTML an author writes in between passes through; text is escaped.
      {"<b>bold</b> & 1 < 2", "<p><b>bold</b> &amp; 1 &lt; 2</p>\n"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatEntryText(c.markdown, EntryFormat::Markdown), c.html) << c.markdown;
}

TEST(EntryTextTest, Summary) {
  EXPECT_EQ(SummarizeText("<b>Hello</b> world."), "Hello world.");
  // A tag that ends a line leaves a space, or the words beside it would run together;
  // inline tags and tags beside a space leave nothing.
  struct Joined {
    std::string in, out;
  };
  // The space owed by a block tag is written only between two pieces of text: leading <br> tags
  // add none, and neither do the closing tags at the end of the table. Tag names match in any
  // case, as <Table> and <TD> show.
  for (const Joined& c : std::vector<Joined>{
           {"a<P>b<BR>c", "a b c"},
           {"<p>singing sedge warbler,</p><p>two cuckoos</p>", "singing sedge warbler, two cuckoos"},
           {"<p>one</p>\n<p>two</p>", "one\ntwo"},
           {"<ul><li>reed</li><li>sedge</li></ul>", "reed sedge"},
           {"wo<b>r</b>d<span>s</span>", "words"},
           {"end.<p> spaced</p>", "end. spaced"},
           {"<br><br>lead", "lead"},
           {"<Table><tr><TD>1</td><td>2</td></tr></table>", "1 2"},
       })
    EXPECT_EQ(SummarizeText(c.in), c.out) << c.in;
  // Paragraphs as line-break formatting writes them.
  EXPECT_EQ(SummarizeText(FormatEntryText("warbler,\r\n\r\ntwo", EntryFormat::LineBreaks)),
            "warbler, two");
  // Text between tags stays; an unclosed tag swallows the rest.
  EXPECT_EQ(SummarizeText("x <a href=\"y\">link</a> z <i"), "x link z ");

  const std::string letters300(300, 'a');
  // The dots mean that the text is longer than 240 characters, not that something was cut. These
  // 300 letters contain no space to cut at, so all of them stay.
  EXPECT_EQ(SummarizeText(letters300), letters300 + "...");
  // The <br> counts as the single space it becomes, giving 251 visible characters: over 240, so
  // dots are added, yet too short to be cut.
  const std::string visible250 = std::string(125, 'b') + "<br>" + std::string(125, 'c');
  EXPECT_EQ(SummarizeText(visible250), std::string(125, 'b') + " " + std::string(125, 'c') + "...");
  // Exactly 240 characters is still within the limit and gets no dots.
  EXPECT_EQ(SummarizeText(std::string(240, 'd')), std::string(240, 'd'));

  // Cut at the first space once 256 characters are kept.
  const std::string words = std::string(256, 'e') + " tail and more";
  EXPECT_EQ(SummarizeText(words), std::string(256, 'e') + "...");
  // The space after the 250 letters comes too early to cut at. The next one follows 259 kept
  // characters (250 + 1 + 8), so the word that crosses 256 is kept whole.
  const std::string early = std::string(250, 'f') + " ghijklmn rest";
  EXPECT_EQ(SummarizeText(early), std::string(250, 'f') + " ghijklmn...");

  // Characters, not bytes: 241 two-byte letters are more than 240 characters.
  std::string accents;
  for (int i = 0; i < 241; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(SummarizeText(accents), accents + "...");
  std::string fewer;
  // 200 letters take 400 bytes, so a count of bytes would wrongly add the dots here.
  for (int i = 0; i < 200; ++i) fewer += "\xC3\xA9";
  EXPECT_EQ(SummarizeText(fewer), fewer);
}

TEST(EntryTextTest, TrimRemovesSpacesAndControls) {
  // The control character \x01 is stripped along with the white space, and so is the space in
  // front of it.
  EXPECT_EQ(Trim(" \t\r\nabc \x01"), "abc");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("a b"), "a b");
}

TEST(PagePlanTest, PrefixIsCleanedAndTrimmed) {
  EXPECT_EQ(CleanPageNamePrefix("my/blog:"), "my-blog-");
  // Each character replaced here becomes one hyphen, while the outer spaces are dropped rather
  // than replaced.
  EXPECT_EQ(CleanPageNamePrefix(" a\\b*c\"d<e>f|g "), "a-b-c-d-e-f-g");
  EXPECT_EQ(CleanPageNamePrefix("  "), "");
  BlogOptionsRec o;
  // FromOptions cleans the prefix as well: the slash becomes a hyphen, so no path separator is
  // left, and the dots stay.
  o.PageNamePrefix = "../x";
  EXPECT_EQ(PagePlan::FromOptions(o).prefix(), "..-x");
}

TEST(PagePlanTest, FallbacksFillOnlyEmptyOptions) {
  BlogOptionsRec o;
  o.IndexPageName = "home";
  // The record is filled in place, so fallbacks must be applied after the user's options are set;
  // "home" survives because it is not empty.
  ApplyOptionFallbacks(o);
  EXPECT_EQ(o.IndexPageName, "home");
  EXPECT_EQ(o.BlogTitle, "Blog");
  EXPECT_EQ(o.ArchiveIndexPageName, "bymonth");
  EXPECT_EQ(o.ReadArticleCaption, "(Read Article)");
  EXPECT_EQ(o.Rss20PageName, "rss.xml");
  EXPECT_EQ(o.Rss091PageName, "index.rss");
  EXPECT_EQ(o.RecentEntriesPageTitle, "Recent Entries");
  EXPECT_EQ(o.TitleWeeklyEntries, "Weekly Entries");
}

TEST(PagePlanTest, EntryAddressesByArchiveMode) {
  BlogRec e;
  e.BlogKey = 42;
  e.BlogDateTime = {2008, 5, 12, 10, 0, 0};
  struct Case {
    ArchiveMode mode;
    const char* address;
  };
  // An address is the prefix, the period number, the extension and "#e" with the entry's key.
  // Weekly pages add a "w" after the number.
  for (Case c : {Case{ArchiveMode::Monthly, "200805.html#e42"},
                 Case{ArchiveMode::Weekly, "2008053w.html#e42"},
                 Case{ArchiveMode::Daily, "20080512.html#e42"}}) {
    PagePlan plan("", ".html", c.mode);
    EXPECT_EQ(plan.entryAddress(e), c.address);
    EXPECT_EQ(plan.categoryListAddress(e), c.address);
  }
  PagePlan prefixed("p-", ".htm", ArchiveMode::Monthly);
  EXPECT_EQ(prefixed.entryAddress(e), "p-200805.htm#e42");
}

TEST(PagePlanTest, OwnPagesOfEntries) {
  PagePlan plan("p-", ".html", ArchiveMode::Monthly);
  BlogRec e;
  e.BlogKey = 7;
  // The month matters below: whenever an entry is not sent to its own page, its address falls back
  // to the archive page 200804.
  e.BlogDateTime = {2008, 4, 3};
  e.BlogPageName = " about ";
  e.BlogPageType = kArticlePage;
  // The page name is trimmed before use, and an entry with its own page is addressed without an
  // anchor.
  EXPECT_EQ(plan.entryAddress(e), "p-about.html");
  EXPECT_EQ(plan.categoryListAddress(e), "p-about.html");
  e.BlogPageType = kRedirectPage;
  // For a redirect the two addresses differ: entryAddress stays in the archive, while the category
  // list leads to the entry's own page.
  EXPECT_EQ(plan.entryAddress(e), "p-200804.html#e7");
  EXPECT_EQ(plan.categoryListAddress(e), "p-about.html");
  e.BlogPageType = kFreeFormatPage;
  EXPECT_EQ(plan.categoryListAddress(e), "p-about.html");
  // The same record is changed step by step, so this name also applies to the static page below. A
  // free-format name that brings its own extension keeps it, whereas "about" had .html added.
  e.BlogPageName = " feed.xml ";
  EXPECT_EQ(plan.categoryListAddress(e), "p-feed.xml");
  EXPECT_EQ(plan.entryPage(e), "p-feed.xml");
  e.BlogPageType = kStaticPage;
  // A static page is listed under its archive address, and its own page gets the extension even
  // when the name already has one.
  EXPECT_EQ(plan.categoryListAddress(e), "p-200804.html#e7");
  EXPECT_EQ(plan.entryPage(e), "p-feed.xml.html");
}

}  // namespace
}  // namespace lark
