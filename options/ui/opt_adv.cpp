/*
 * Builds the advanced options dialog from a table of rows and leaves the work on them to
 * OptionsFrame. Each text, list, check or spin row ties one field of BlogOptionsRec to one control
 * and to the member that keeps a pointer to it. The base class makes the controls in addRows(),
 * fills them from the record in setOptionsRec() and reads them back when Save is pressed. Nothing
 * here copies a value by hand, so a new option needs a field in the record, a member in the class
 * and a row in the table.
 */
#include "options/ui/opt_adv.h"
#include "widgets/mnemonics.h"

#include <QVBoxLayout>

namespace lark::desk {

namespace {

// Both List Style rows, for articles and for categories, share these items. A row stores the
// position of the chosen item and not its text: the third item, the unnumbered list, is kept as 2.
// New styles therefore belong at the end; putting one in front would change what every record
// saved before it means.
const QStringList kListStyles{"Line <BR>", "Paragraph <P>", "Unnumber List <UL>",
                              "Numbered List <OL>"};

}  // namespace

// The base constructor has made the title bar, the buttons and the empty scrolling body by the
// time this one runs, so only the rows are left to add. "OptionsAdvanced" is the topic that the
// Help button opens.
TOptAdvancedForm::TOptAdvancedForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("Advanced Options"), tr("Advanced Options"), "OptionsAdvanced", env,
                    parent) {
  setObjectName("TOptAdvancedForm");
  using O = BlogOptionsRec;
  // The order of the rows is the order on the screen. The first three come before any SectionRow
  // and so stand loose at the top; each SectionRow then opens a framed group that takes the rows
  // after it, up to the next one. A check row passes an empty label because its text stands beside
  // the box. The address of a member at the end of a row is written as soon as the control is
  // made, so the members can be used once addRows() returns.
  addRows({
      ListRow(tr("Formatting of Entries"), "cbHTMLFormatting", &O::HtmlFormatting,
              {"I will enter my own HTML code.", "Larkpage will try to format each entry.",
               "I will write Markdown."},
              &cbHTMLFormatting),
      ListRow(tr("Page Name Extension"), "cbBlogHTMLextension", &O::HtmlExtension,
              {".html", ".htm"}, &cbBlogHTMLextension),
      TextRow(tr("Page Name Prefix"), "edPageNamePrefix", &O::PageNamePrefix, &edPageNamePrefix),

      SectionRow(tr("Home Page Name")),
      TextRow(tr("Web Page Name"), "edBlogIndexName", &O::IndexPageName, &edBlogIndexName),
      TextRow(tr("Link Caption"), "edBlogIndexCaption", &O::IndexPageCaption,
              &edBlogIndexCaption),
      CheckRow(QString(), "cbBlogRecentEntriesOnHomePage", &O::RecentEntriesOnHomePage,
               tr("Show Recent Entries on Home Page"), &cbBlogRecentEntriesOnHomePage),

      SectionRow(tr("Recent Entries Page Name")),
      TextRow(tr("Web Page Name"), "edBlogRecentEntriesName", &O::RecentEntriesPageName,
              &edBlogRecentEntriesName),
      TextRow(tr("Link Caption"), "edBlogRecentEntriesCaption", &O::RecentEntriesLinkCaption,
              &edBlogRecentEntriesCaption),
      TextRow(tr("Page Title for Recent Entries"), "edBlogTitleRecentEntries",
              &O::RecentEntriesPageTitle, &edBlogTitleRecentEntries),
      CheckRow(QString(), "cbBlogRecentEntriesPageNavbar", &O::RecentEntriesInNavBar,
               tr("Include Recent Entries in NavBar"), &cbBlogRecentEntriesPageNavbar),

      SectionRow(tr("Archive Index Page Name")),
      TextRow(tr("Web Page Name"), "edBlogIndexByMonthName", &O::ArchiveIndexPageName,
              &edBlogIndexByMonthName),
      TextRow(tr("Link Caption"), "edBlogByMonthCaption", &O::ArchiveIndexCaption,
              &edBlogByMonthCaption),
      TextRow(tr("Page Title for Archive by Month"), "edBlogTitleArchiveByMonth",
              &O::TitleArchiveByMonth, &edBlogTitleArchiveByMonth),
      TextRow(tr("Page Title for Daily Entries"), "edBlogTitleDailyEntries",
              &O::TitleDailyEntries, &edBlogTitleDailyEntries),
      TextRow(tr("Page Title for Weekly Entries"), "edBlogTitleWeeklyEntries",
              &O::TitleWeeklyEntries, &edBlogTitleWeeklyEntries),
      CheckRow(QString(), "cbIncludeMetaDescOnArchivePages", &O::ArchiveMetaDescription,
               tr("Include Default Description for Meta Tag on Archive Pages"),
               &cbIncludeMetaDescOnArchivePages),

      SectionRow(tr("Article Index Page Name")),
      TextRow(tr("Web Page Name"), "edBlogIndexArticleName", &O::ArticleIndexPageName,
              &edBlogIndexArticleName),
      TextRow(tr("Link Caption"), "edBlogArticleCaption", &O::ArticleIndexCaption,
              &edBlogArticleCaption),
      TextRow(tr("Page Title for Article Index"), "edBlogTitleArticleIndex",
              &O::TitleArticleIndex, &edBlogTitleArticleIndex),
      ListRow(tr("List Style"), "cbArticleListStyle", &O::ArticleListStyle, kListStyles,
              &cbArticleListStyle),
      CheckRow(QString(), "cbArticleIndexNavBar", &O::ArticleIndexLink,
               tr("Include Article Index in NavBar"), &cbArticleIndexNavBar),
      CheckRow(QString(), "cbShowArticlesByMonth", &O::ArticleIndexGrouping,
               tr("Show Articles grouped by Month"), &cbShowArticlesByMonth),
      CheckRow(QString(), "cbIncludeArticleTeasers", &O::ArticleIndexTeasers,
               tr("Include Article Teasers on Article Index"), &cbIncludeArticleTeasers),

      SectionRow(tr("Category Index Page Name")),
      TextRow(tr("Web Page Name"), "edBlogIndexCategoryName", &O::CategoryIndexPageName,
              &edBlogIndexCategoryName),
      TextRow(tr("Link Caption"), "edBlogCategoryCaption", &O::CategoryIndexCaption,
              &edBlogCategoryCaption),
      TextRow(tr("Page Title for Category Index"), "edBlogTitleCategoryIndex",
              &O::TitleCategoryIndex, &edBlogTitleCategoryIndex),
      ListRow(tr("List Style"), "cbCategoryListStyle", &O::CategoryListStyle, kListStyles,
              &cbCategoryListStyle),
      CheckRow(QString(), "cbCategoryIndexNavBar", &O::CategoryIndexInNavBar,
               tr("Include Category Index in NavBar"), &cbCategoryIndexNavBar),
      CheckRow(QString(), "cbIncludeCategoryTeasers", &O::CategoryIndexTeasers,
               tr("Include Teasers on Category Indexes"), &cbIncludeCategoryTeasers),

      SectionRow(tr("Article URL's")),
      TextRow(tr("Link Caption"), "edBlogReadThisArticleCaption", &O::ReadArticleCaption,
              &edBlogReadThisArticleCaption),

      SectionRow(tr("Cool URL's")),
      TextRow(tr("Link Caption"), "edBlogCoolLinkCaption", &O::CoolLinkCaption,
              &edBlogCoolLinkCaption),

      SectionRow(tr("Parent Site ( Optional )")),
      TextRow(tr("URL"), "edBlogParentSiteURL", &O::ParentSiteUrl, &edBlogParentSiteURL),
      TextRow(tr("Link Caption"), "edBlogParentSiteCaption", &O::ParentSiteCaption,
              &edBlogParentSiteCaption),

      SectionRow(tr("History and Scheduled Entries")),
      SpinRow(tr("Versions Kept per Entry"), "spnVersionsPerEntry", &O::VersionsPerEntry, 0,
              999999, &spnVersionsPerEntry),
      SpinRow(tr("Days Versions Are Kept"), "spnVersionDays", &O::VersionDays, 0, 999999,
              &spnVersionDays),
      NoteRow("lblHistoryNote",
              tr("Every save keeps the version it replaces. 0 versions keeps none; 0 days "
                 "keeps them for any number of days.")),
      CheckRow(QString(), "cbHoldFutureEntries", &O::HoldFutureEntries,
               tr("Hold entries dated in the future"), &cbHoldFutureEntries),
      NoteRow("lblHoldNote",
              tr("An entry dated after now stays off every page, list and feed until its "
                 "time has come.")),
  });
  // Takes up the height left over when the dialog is taller than its rows; without it the groups
  // would be spread apart to fill the body.
  bodyLayout()->addStretch(1);
  // Comes last, when the rows and the buttons exist, because it is handed nothing but the dialog
  // itself.
  GiveMnemonics(this);
}

}  // namespace lark::desk
