/*
 * Builds the dialog for the feeds, the sitemap, the head tags and the site search entirely from
 * rows, so the frame does the filling and reading back and no check of its own runs on Save.
 */
#include "options/ui/opt_rss.h"

#include "options/option_lists.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TOptRSSForm::TOptRSSForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("RSS Options"), tr("RSS Options"), "OptionsRSS", env, parent) {
  setObjectName("TOptRSSForm");
  QStringList counts;
  // Position p must carry the text of the count that RssItemCountFromPosition stores for p, so the
  // entries run in order from 0 to kRssItemCountItems - 1. Sorting or skipping one here would make
  // the list show one count and save another.
  for (int position = 0; position < kRssItemCountItems; ++position)
    counts << QString::fromStdString(RssItemCountText(position));
  using O = BlogOptionsRec;
  // The item text list has no conversion, so its position is the stored number: 0 for the full
  // entry, 1 for the first few lines. Swapping the two texts would change the meaning of options
  // already saved.
  addRows({
      TextRow(tr("RSS 2.0 Page Name"), "edRss20Page", &O::Rss20PageName, &edRss20Page),
      TextRow(tr("RSS 0.91 Page Name"), "edRss091Page", &O::Rss091PageName, &edRss091Page),
      CheckRow(QString(), "cbBlogRSSSuppress091", &O::Rss091Feed, tr("Suppress RSS 0.91 Feed"),
               &cbBlogRSSSuppress091),
      TextRow(tr("RSS Channel Title"), "edRssChannelTitle", &O::RssChannelTitle,
              &edRssChannelTitle),
      TextRow(tr("RSS Channel Link"), "edRSSChannelDesc", &O::RssChannelLink, &edRSSChannelDesc),
      ListRow(tr("RSS 2.0 Item Text"), "cbBlogRSSItemText", &O::RssItemText,
              {"Show Full Entry (including HTML formatting)",
               "Show First Few Lines Only (no HTML formatting)"},
              &cbBlogRSSItemText),
      ListRow(tr("Items to Include"), "cbBlogRSSNumberOfItems", &O::RssItemEntries, counts,
              &cbBlogRSSNumberOfItems)
          .positions(RssItemCountPosition, RssItemCountFromPosition),
      MemoRow(tr("RSS Channel Description"), "memRssDescription", &O::RssDescription,
              &memRssDescription)
          .minHeight(100),
      SectionRow(tr("Search Engines and Feeds")),
      CheckRow(QString(), "cbAtomFeed", &O::AtomFeed,
               tr("Create an Atom 1.0 feed (atom.xml)"), &cbAtomFeed),
      CheckRow(QString(), "cbJsonFeed", &O::JsonFeed,
               tr("Create a JSON Feed 1.1 (feed.json)"), &cbJsonFeed),
      CheckRow(QString(), "cbSitemap", &O::SitemapFile,
               tr("Create sitemap.xml and robots.txt for search engines"), &cbSitemap),
      CheckRow(QString(), "cbHeadTags", &O::HeadTags,
               tr("Add canonical address, description and sharing tags to every page"),
               &cbHeadTags),
      CheckRow(QString(), "cbSiteSearch", &O::SiteSearch,
               tr("Make the site searchable (search page, no server needed)"), &cbSiteSearch),
  });
  GiveMnemonics(this);
}

}  // namespace lark::desk
