#include "options/ui/opt_adv.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "options/ui/opt_widgets.h"
#include "store/blog_db.h"

namespace lark::desk {

namespace {

const QStringList kListStyles{"Line <BR>", "Paragraph <P>", "Unnumber List <UL>",
                              "Numbered List <OL>"};

}  // namespace

TOptAdvancedForm::TOptAdvancedForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("Advanced Options"), tr("Advanced Options"), "OptionsAdvanced", env,
                    parent) {
  setObjectName("TOptAdvancedForm");
  QWidget* b = body();

  auto* top = new QFormLayout();
  top->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout()->addLayout(top);
  cbHTMLFormatting =
      MakeList(b, "cbHTMLFormatting",
               {"I will enter my own HTML code.", "Larkpage will try to format each entry."});
  top->addRow(tr("Formatting of Entries"), cbHTMLFormatting);
  cbBlogHTMLextension = MakeList(b, "cbBlogHTMLextension", {".html", ".htm"});
  top->addRow(tr("Page Name Extension"), cbBlogHTMLextension);
  edPageNamePrefix = MakeText(b, "edPageNamePrefix");
  top->addRow(tr("Page Name Prefix"), edPageNamePrefix);

  QFormLayout* home = addSection(tr("Home Page Name"));
  edBlogIndexName = MakeText(b, "edBlogIndexName");
  home->addRow(tr("Web Page Name"), edBlogIndexName);
  edBlogIndexCaption = MakeText(b, "edBlogIndexCaption");
  home->addRow(tr("Link Caption"), edBlogIndexCaption);
  cbBlogRecentEntriesOnHomePage = MakeCheck(b, "cbBlogRecentEntriesOnHomePage",
                                            tr("Show Recent Entries on Home Page"));
  home->addRow(QString(), cbBlogRecentEntriesOnHomePage);

  QFormLayout* recent = addSection(tr("Recent Entries Page Name"));
  edBlogRecentEntriesName = MakeText(b, "edBlogRecentEntriesName");
  recent->addRow(tr("Web Page Name"), edBlogRecentEntriesName);
  edBlogRecentEntriesCaption = MakeText(b, "edBlogRecentEntriesCaption");
  recent->addRow(tr("Link Caption"), edBlogRecentEntriesCaption);
  edBlogTitleRecentEntries = MakeText(b, "edBlogTitleRecentEntries");
  recent->addRow(tr("Page Title for Recent Entries"), edBlogTitleRecentEntries);
  cbBlogRecentEntriesPageNavbar = MakeCheck(b, "cbBlogRecentEntriesPageNavbar",
                                            tr("Include Recent Entries in NavBar"));
  recent->addRow(QString(), cbBlogRecentEntriesPageNavbar);

  QFormLayout* archive = addSection(tr("Archive Index Page Name"));
  edBlogIndexByMonthName = MakeText(b, "edBlogIndexByMonthName");
  archive->addRow(tr("Web Page Name"), edBlogIndexByMonthName);
  edBlogByMonthCaption = MakeText(b, "edBlogByMonthCaption");
  archive->addRow(tr("Link Caption"), edBlogByMonthCaption);
  edBlogTitleArchiveByMonth = MakeText(b, "edBlogTitleArchiveByMonth");
  archive->addRow(tr("Page Title for Archive by Month"), edBlogTitleArchiveByMonth);
  edBlogTitleDailyEntries = MakeText(b, "edBlogTitleDailyEntries");
  archive->addRow(tr("Page Title for Daily Entries"), edBlogTitleDailyEntries);
  edBlogTitleWeeklyEntries = MakeText(b, "edBlogTitleWeeklyEntries");
  archive->addRow(tr("Page Title for Weekly Entries"), edBlogTitleWeeklyEntries);
  cbIncludeMetaDescOnArchivePages =
      MakeCheck(b, "cbIncludeMetaDescOnArchivePages",
                tr("Include Default Description for Meta Tag on Archive Pages"));
  archive->addRow(QString(), cbIncludeMetaDescOnArchivePages);

  QFormLayout* article = addSection(tr("Article Index Page Name"));
  edBlogIndexArticleName = MakeText(b, "edBlogIndexArticleName");
  article->addRow(tr("Web Page Name"), edBlogIndexArticleName);
  edBlogArticleCaption = MakeText(b, "edBlogArticleCaption");
  article->addRow(tr("Link Caption"), edBlogArticleCaption);
  edBlogTitleArticleIndex = MakeText(b, "edBlogTitleArticleIndex");
  article->addRow(tr("Page Title for Article Index"), edBlogTitleArticleIndex);
  cbArticleListStyle = MakeList(b, "cbArticleListStyle", kListStyles);
  article->addRow(tr("List Style"), cbArticleListStyle);
  cbArticleIndexNavBar =
      MakeCheck(b, "cbArticleIndexNavBar", tr("Include Article Index in NavBar"));
  article->addRow(QString(), cbArticleIndexNavBar);
  cbShowArticlesByMonth =
      MakeCheck(b, "cbShowArticlesByMonth", tr("Show Articles grouped by Month"));
  article->addRow(QString(), cbShowArticlesByMonth);
  cbIncludeArticleTeasers =
      MakeCheck(b, "cbIncludeArticleTeasers", tr("Include Article Teasers on Article Index"));
  article->addRow(QString(), cbIncludeArticleTeasers);

  QFormLayout* category = addSection(tr("Category Index Page Name"));
  edBlogIndexCategoryName = MakeText(b, "edBlogIndexCategoryName");
  category->addRow(tr("Web Page Name"), edBlogIndexCategoryName);
  edBlogCategoryCaption = MakeText(b, "edBlogCategoryCaption");
  category->addRow(tr("Link Caption"), edBlogCategoryCaption);
  edBlogTitleCategoryIndex = MakeText(b, "edBlogTitleCategoryIndex");
  category->addRow(tr("Page Title for Category Index"), edBlogTitleCategoryIndex);
  cbCategoryListStyle = MakeList(b, "cbCategoryListStyle", kListStyles);
  category->addRow(tr("List Style"), cbCategoryListStyle);
  cbCategoryIndexNavBar =
      MakeCheck(b, "cbCategoryIndexNavBar", tr("Include Category Index in NavBar"));
  category->addRow(QString(), cbCategoryIndexNavBar);
  cbIncludeCategoryTeasers =
      MakeCheck(b, "cbIncludeCategoryTeasers", tr("Include Teasers on Category Indexes"));
  category->addRow(QString(), cbIncludeCategoryTeasers);

  QFormLayout* articleUrls = addSection(tr("Article URL's"));
  edBlogReadThisArticleCaption = MakeText(b, "edBlogReadThisArticleCaption");
  articleUrls->addRow(tr("Link Caption"), edBlogReadThisArticleCaption);

  QFormLayout* coolUrls = addSection(tr("Cool URL's"));
  edBlogCoolLinkCaption = MakeText(b, "edBlogCoolLinkCaption");
  coolUrls->addRow(tr("Link Caption"), edBlogCoolLinkCaption);

  QFormLayout* parentSite = addSection(tr("Parent Site ( Optional )"));
  edBlogParentSiteURL = MakeText(b, "edBlogParentSiteURL");
  parentSite->addRow(tr("URL"), edBlogParentSiteURL);
  edBlogParentSiteCaption = MakeText(b, "edBlogParentSiteCaption");
  parentSite->addRow(tr("Link Caption"), edBlogParentSiteCaption);

  bodyLayout()->addStretch(1);

  bind(cbHTMLFormatting, &BlogOptionsRec::HtmlFormatting);
  bind(cbBlogHTMLextension, &BlogOptionsRec::HtmlExtension);
  bind(edPageNamePrefix, &BlogOptionsRec::PageNamePrefix);

  bind(edBlogIndexName, &BlogOptionsRec::IndexPageName);
  bind(edBlogIndexCaption, &BlogOptionsRec::IndexPageCaption);
  bind(cbBlogRecentEntriesOnHomePage, &BlogOptionsRec::RecentEntriesOnHomePage);

  bind(edBlogRecentEntriesName, &BlogOptionsRec::RecentEntriesPageName);
  bind(edBlogRecentEntriesCaption, &BlogOptionsRec::RecentEntriesLinkCaption);
  bind(edBlogTitleRecentEntries, &BlogOptionsRec::RecentEntriesPageTitle);
  bind(cbBlogRecentEntriesPageNavbar, &BlogOptionsRec::RecentEntriesInNavBar);

  bind(edBlogIndexByMonthName, &BlogOptionsRec::ArchiveIndexPageName);
  bind(edBlogByMonthCaption, &BlogOptionsRec::ArchiveIndexCaption);
  bind(edBlogTitleArchiveByMonth, &BlogOptionsRec::TitleArchiveByMonth);
  bind(edBlogTitleDailyEntries, &BlogOptionsRec::TitleDailyEntries);
  bind(edBlogTitleWeeklyEntries, &BlogOptionsRec::TitleWeeklyEntries);
  bind(cbIncludeMetaDescOnArchivePages, &BlogOptionsRec::ArchiveMetaDescription);

  bind(edBlogIndexArticleName, &BlogOptionsRec::ArticleIndexPageName);
  bind(edBlogArticleCaption, &BlogOptionsRec::ArticleIndexCaption);
  bind(edBlogTitleArticleIndex, &BlogOptionsRec::TitleArticleIndex);
  bind(cbArticleListStyle, &BlogOptionsRec::ArticleListStyle);
  bind(cbArticleIndexNavBar, &BlogOptionsRec::ArticleIndexLink);
  bind(cbShowArticlesByMonth, &BlogOptionsRec::ArticleIndexGrouping);
  bind(cbIncludeArticleTeasers, &BlogOptionsRec::ArticleIndexTeasers);

  bind(edBlogIndexCategoryName, &BlogOptionsRec::CategoryIndexPageName);
  bind(edBlogCategoryCaption, &BlogOptionsRec::CategoryIndexCaption);
  bind(edBlogTitleCategoryIndex, &BlogOptionsRec::TitleCategoryIndex);
  bind(cbCategoryListStyle, &BlogOptionsRec::CategoryListStyle);
  bind(cbCategoryIndexNavBar, &BlogOptionsRec::CategoryIndexInNavBar);
  bind(cbIncludeCategoryTeasers, &BlogOptionsRec::CategoryIndexTeasers);

  bind(edBlogReadThisArticleCaption, &BlogOptionsRec::ReadArticleCaption);
  bind(edBlogCoolLinkCaption, &BlogOptionsRec::CoolLinkCaption);
  bind(edBlogParentSiteURL, &BlogOptionsRec::ParentSiteUrl);
  bind(edBlogParentSiteCaption, &BlogOptionsRec::ParentSiteCaption);
}

bool EditAdvancedOptions(QWidget* parent, BlogOptionsRec& options,
                         const std::function<void()>& save, const OptionDialogEnv& env) {
  return RunOptionsDialog<TOptAdvancedForm>(parent, options, save, env);
}

bool EditAdvancedOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env) {
  return EditAdvancedOptions(parent, blog.options(), [&blog] { blog.SaveOptions(); }, env);
}

}  // namespace lark::desk
