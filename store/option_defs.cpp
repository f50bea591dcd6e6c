/*
 * Holds one table of option definitions and reads, writes and describes options through it. The
 * table is built on the first request and shared from then on, so a lookup by key can hand back a
 * pointer into it. A definition carries either a member pointer or a custom tag number, and the
 * get and set functions follow that to the right field of a record. Display texts for numbers are
 * chosen by key in a separate switch, so a new number option needs an entry there as well, or its
 * display text is empty.
 */
#include "store/option_defs.h"

#include <charconv>

#include "base/text.h"

namespace lark {

namespace {
using R = BlogOptionsRec;
using C = OptionColumn;

// The braces fill OptionDef by position, so the order of its fields in the header and the order
// here must change together. The number pointer stays null, which is how the readers below know
// that this is a text option.
OptionDef T(int key, std::string name, std::string R::*field, std::string def = {}) {
  return {key, std::move(name), C::Value, field, nullptr, 0, std::move(def), 0};
}
// Differs from T only in the column: the value still lives in a std::string field, so reading and
// setting treat both kinds alike. There is no default parameter, so a memo option starts empty.
OptionDef M(int key, std::string name, std::string R::*field) {
  return {key, std::move(name), C::Memo, field, nullptr, 0, {}, 0};
}
// A non-null number pointer is what marks an option as numeric for OptionValueText and
// SetOptionFromText; neither looks at the column.
OptionDef N(int key, std::string name, int32_t R::*field, int32_t def) {
  return {key, std::move(name), C::Integer, nullptr, field, 0, {}, def};
}

std::vector<OptionDef> MakeDefs() {
  // The sequence of these rows is the save order and does not follow the keys: 114 stands between
  // 104 and 105, and 256 after 275. Sorting the list would change the order in which options are
  // written.
  std::vector<OptionDef> d = {
      T(101, "Blog Title", &R::BlogTitle, "Please enter a Title"),
      T(102, "Blog Url", &R::BlogUrl),
      N(103, "Index Entries", &R::IndexEntries, 5),
      N(104, "Archive by Date", &R::ArchiveByDate, 0),
      N(114, "Archive by Category ", &R::ArchiveByCategory, 0),
      M(105, "About", &R::About),
      N(106, "Entry Date Format", &R::EntryDateFormat, 0),
      T(190, "Backup Location", &R::BackupLocation),
      N(191, "Backups to Keep", &R::BackupsToKeep, 5),
      N(201, "HTML Formatting", &R::HtmlFormatting, 0),
      N(202, "HTML Extension", &R::HtmlExtension, 0),
      T(214, "Cool Link Caption", &R::CoolLinkCaption, "(Go to URL)"),
      T(241, "Index Page Name", &R::IndexPageName, "index"),
      T(242, "Index Page Caption", &R::IndexPageCaption, "Blog Home"),
      T(251, "Archive Index Page Name", &R::ArchiveIndexPageName, "archive"),
      T(252, "Archive Index Caption", &R::ArchiveIndexCaption, "Archives"),
      T(253, "Page Title - Archive By Month", &R::TitleArchiveByMonth, "Archive by Month"),
      T(254, "Page Title - Daily Entries", &R::TitleDailyEntries, "Daily Entries"),
      T(255, "Page Title - Weekly Entries", &R::TitleWeeklyEntries, "Weekly Entries"),
      T(261, "Article Index Page Name", &R::ArticleIndexPageName, "articles"),
      T(262, "Article Index Caption", &R::ArticleIndexCaption, "Articles"),
      T(263, "\"Read This Article\" Caption", &R::ReadArticleCaption, "(Read Article)"),
      T(264, "Page Title - Article Index", &R::TitleArticleIndex, "Article Index"),
      N(265, "Article Index Link", &R::ArticleIndexLink, 0),
      N(266, "Article Index Grouping", &R::ArticleIndexGrouping, 0),
      N(267, "Include Article Teasers on Article Index", &R::ArticleIndexTeasers, 0),
      T(271, "Category Index Page Name", &R::CategoryIndexPageName, "category"),
      T(272, "Category Index Caption", &R::CategoryIndexCaption, "Category Index"),
      T(273, "Page Title - Category Index", &R::TitleCategoryIndex, "Category Index"),
      N(274, "Include Category Index in NavBar", &R::CategoryIndexInNavBar, 1),
      N(275, "Include Teasers on Category Indexes", &R::CategoryIndexTeasers, 0),
      N(256, "Include default Description for Meta Tag on Archive Pages",
        &R::ArchiveMetaDescription, 0),
      T(203, "Page Name Prefix", &R::PageNamePrefix),
      T(290, "Blog Parent Site Caption", &R::ParentSiteCaption),
      T(291, "Blog Parent Site URL", &R::ParentSiteUrl),
      N(511, "Publishing Location", &R::PublishingLocation, 0),
      T(512, "File Copy Destination", &R::FileCopyDestination),
      N(245, "Show Recent Entries on Home Page", &R::RecentEntriesOnHomePage, 1),
      T(246, "Recent Entries Web Page Name", &R::RecentEntriesPageName, "recent"),
      T(247, "Recent Entries Link Caption", &R::RecentEntriesLinkCaption, "Recent Entries"),
      T(248, "Recent Entries Page Title", &R::RecentEntriesPageTitle, "Recent Entries"),
      N(249, "Include Recent Entries in NavBar", &R::RecentEntriesInNavBar, 0),
      N(268, "Article List Style", &R::ArticleListStyle, 0),
      N(276, "Category List Style", &R::CategoryListStyle, 0),
      T(301, "Template File", &R::TemplateFile, "@default.tem"),
      T(401, "RSS 0.91 Page Name", &R::Rss091PageName, "index.rss"),
      T(402, "RSS 2.0 Page Name", &R::Rss20PageName, "rss.xml"),
      T(403, "RSS Channel Title", &R::RssChannelTitle),
      T(404, "RSS Channel Link", &R::RssChannelLink),
      M(409, "RSS Description", &R::RssDescription),
      N(410, "RSS Item Text", &R::RssItemText, 0),
      N(411, "RSS Item Entries", &R::RssItemEntries, 10),
      N(412, "RSS 0.91 feed", &R::Rss091Feed, 1),
      N(413, "Atom 1.0 feed", &R::AtomFeed, 0),
      N(414, "JSON Feed 1.1", &R::JsonFeed, 0),
      N(415, "Sitemap and robots.txt", &R::SitemapFile, 0),
      N(416, "Search and Sharing Tags in Pages", &R::HeadTags, 0),
      N(417, "Site Search", &R::SiteSearch, 0),
      T(501, "FTP Site", &R::FtpSite),
      T(502, "FTP Port", &R::FtpPort, "21"),
      T(503, "FTP Target Directory", &R::FtpTargetDirectory),
      T(504, "FTP Userid", &R::FtpUserid),
      M(505, "FTP Password", &R::FtpPassword),
      N(506, "FTP Passive Transfer Mode", &R::FtpPassiveMode, 0),
      N(507, "Show FTP Conversation", &R::ShowFtpConversation, 0),
      N(508, "Connection Security", &R::ConnectionSecurity, 0),
      T(509, "Trusted Certificate File", &R::TrustedCertificateFile),
      N(510, "Simultaneous Uploads", &R::SimultaneousUploads, 1),
      T(601, "Default Keywords Meta Tag", &R::DefaultKeywords),
      T(602, "Default Description Meta Tag", &R::DefaultDescription),
      N(701, "Versions Kept per Entry", &R::VersionsPerEntry, 50),
      N(702, "Days Versions Are Kept", &R::VersionDays, 0),
      N(703, "Hold Entries Dated in the Future", &R::HoldFutureEntries, 0),
  };
  // The custom tags fill ten slots of one array, so they carry a slot number in place of a member
  // pointer. Slot 1 gets key 611 and the name "Custom Tag 1", slot 10 gets key 620.
  for (int i = 1; i <= 10; ++i) {
    OptionDef tag{610 + i, "Custom Tag " + std::to_string(i), C::Memo, nullptr, nullptr, i, {}, 0};
    d.push_back(tag);
  }
  return d;
}

// Turns a stored number into the text at that position, counting from 0. With three texts, 2 gives
// the last one, while 3 or -1 gives an empty string, so an unexpected number from a file never
// indexes past the list.
const char* Pick(int32_t value, std::initializer_list<const char*> texts) {
  if (value < 0 || value >= static_cast<int32_t>(texts.size())) return "";
  return texts.begin()[value];
}

}  // namespace

const std::vector<OptionDef>& OptionDefsInSaveOrder() {
  // Built once, on the first call, and never changed afterwards. Pointers and references into it
  // therefore stay valid until the program ends.
  static const std::vector<OptionDef> defs = MakeDefs();
  return defs;
}

// A linear scan, which is enough for a table this small. The result points into the shared table,
// so the caller must not delete it, and must check for null when the key may be unknown.
const OptionDef* FindOptionDef(int key) {
  for (const OptionDef& d : OptionDefsInSaveOrder())
    if (d.key == key) return &d;
  return nullptr;
}

std::string NumberOptionDisplayText(int key, int32_t value) {
  switch (key) {
    case 510:
      // 0 and anything below it read as "automatic"; 4 reads as "4". A number above the upper
      // limit is shown as it is stored.
      return value <= kAutomaticSimultaneousUploads ? "automatic" : std::to_string(value);
    // Plain amounts, shown as digits because the number itself is the setting.
    case 103: case 191: case 411: case 701: case 702:
      return std::to_string(value);
    case 104:
      return Pick(value, {"Create Monthly Pages", "Create Weekly Pages (Monday to Sunday)",
                          "Create Daily Pages"});
    case 114:
      return Pick(value, {"Create Category Pages for Entries and Articles",
                          "Create Category Pages for Articles only",
                          "Create Category Pages for Entries only", "Ignore all Categories"});
    case 106:
      return Pick(value, {"Month day, year hh:mm (24 hours)",
                          "Month day, year hh:mm am/pm (12 hours)", "Month day, year",
                          "YYYY-MM-DD HH:MM (24 hours)", "YYYY-MM-DD"});
    case 201:
      return Pick(value, {"I will enter my own HTML code.",
                          "Larkpage will try to format each entry.", "I will write Markdown."});
    case 202: return Pick(value, {".html", ".htm"});
    case 265: return Pick(value, {"Do not include in NavBar.", "Include in NavBar"});
    case 266: return Pick(value, {"None.", "Grouped by Month."});
    case 245: case 249: case 256: case 267: case 274: case 275: case 507:
    case 413: case 414: case 415: case 416: case 417: case 703:
      // These switches count 0 as "No" and 1 as "Yes". Key 412 is not among them because its
      // numbers run the other way.
      return Pick(value, {"No", "Yes"});
    case 268: case 276:
      return Pick(value, {"Line <BR>", "Paragraph <P>", "Unnumber List <UL>",
                          "Numbered List <OL>"});
    case 410:
      return Pick(value, {"Show Full Entry (including HTML formatting)",
                          "Show Teaser only (no HTML formatting)"});
    // Here 0 turns the feed on and 1 turns it off, so the default of 1 in the table above reads
    // "Do not create RSS 0.91 feed".
    case 412: return Pick(value, {"Create RSS 0.91 feed", "Do not create RSS 0.91 feed"});
    case 506:
      // Unlike the lists handled by Pick, a number other than 0 and 1 is shown as digits instead
      // of as an empty text.
      if (value == 0) return "Off";
      if (value == 1) return "On";
      return std::to_string(value);
    case 511: return Pick(value, {"Publish using FTP", "Publish using File Copy"});
    case 508:
      return Pick(value, {"FTP (unencrypted)", "FTP with TLS (explicit)", "SFTP", "SSH with rsync"});
    // Reached by text options, custom tags and unknown keys, none of which has a number to
    // describe.
    default: return "";
  }
}

std::string LongTextPreview(const std::string& text) {
  // A text of exactly 50 characters comes back whole; one of 51 is cut to 50 and the three dots
  // are added after the cut, giving 53.
  if (CharCount(text) > 50) return CutToChars(text, 50) + "...";
  return text;
}

std::string OptionValueText(const BlogOptionsRec& options, const OptionDef& def) {
  // The custom tag test must come first: a custom tag has both member pointers null, so falling
  // through to the last line would dereference a null one. Slots count from 1 and the array from
  // 0, hence the subtraction.
  if (def.customTag) return options.CustomTags[def.customTag - 1];
  // Gives the bare digits, not the display text, so that SetOptionFromText can read the result
  // back. For key 510 the automatic setting comes out as "0", which is accepted there too.
  if (def.number) return std::to_string(options.*def.number);
  return options.*def.text;
}

bool SetOptionFromText(BlogOptionsRec& options, const OptionDef& def, const std::string& text) {
  if (def.customTag) {
    options.CustomTags[def.customTag - 1] = text;
    return true;
  }
  if (def.number) {
    // The word is accepted for this key alone and must match exactly; it is tested before parsing
    // because it would fail as a number.
    if (def.key == 510 && text == "automatic") {
      options.*def.number = kAutomaticSimultaneousUploads;
      return true;
    }
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole text has to be one number that fits 32 bits. "12x" stops before the end, " 12" and
    // "+12" do not start with a digit or a minus sign, and "99999999999" overflows; each returns
    // false and leaves the record as it was.
    if (ec != std::errc() || ptr != last || text.empty()) return false;
    // The lower bound is the automatic value, so 0 to 8 pass and 9 or -1 are refused.
    if (def.key == 510 && (value < kAutomaticSimultaneousUploads || value > kMostSimultaneousUploads))
      return false;
    options.*def.number = value;
    return true;
  }
  options.*def.text = text;
  return true;
}

}  // namespace lark
