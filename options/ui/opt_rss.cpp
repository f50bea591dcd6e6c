#include "options/ui/opt_rss.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "options/option_lists.h"
#include "options/ui/opt_widgets.h"
#include "store/blog_db.h"

namespace lark::desk {

TOptRSSForm::TOptRSSForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("RSS Options"), tr("RSS Options"), "OptionsRSS", env, parent) {
  setObjectName("TOptRSSForm");
  QWidget* b = body();
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout()->addLayout(form);

  edRss20Page = MakeText(b, "edRss20Page");
  form->addRow(tr("RSS 2.0 Page Name"), edRss20Page);
  edRss091Page = MakeText(b, "edRss091Page");
  form->addRow(tr("RSS 0.91 Page Name"), edRss091Page);
  cbBlogRSSSuppress091 = MakeCheck(b, "cbBlogRSSSuppress091", tr("Suppress RSS 0.91 Feed"));
  form->addRow(QString(), cbBlogRSSSuppress091);
  edRssChannelTitle = MakeText(b, "edRssChannelTitle");
  form->addRow(tr("RSS Channel Title"), edRssChannelTitle);
  edRSSChannelDesc = MakeText(b, "edRSSChannelDesc");
  form->addRow(tr("RSS Channel Link"), edRSSChannelDesc);
  cbBlogRSSItemText = MakeList(b, "cbBlogRSSItemText",
                               {"Show Full Entry (including HTML formatting)",
                                "Show First Few Lines Only (no HTML formatting)"});
  form->addRow(tr("RSS 2.0 Item Text"), cbBlogRSSItemText);
  QStringList counts;
  for (int position = 0; position < kRssItemCountItems; ++position)
    counts << QString::fromStdString(RssItemCountText(position));
  cbBlogRSSNumberOfItems = MakeList(b, "cbBlogRSSNumberOfItems", counts);
  form->addRow(tr("Items to Include"), cbBlogRSSNumberOfItems);

  bodyLayout()->addWidget(new QLabel(tr("RSS Channel Description"), b));
  memRssDescription = MakeMemo(b, "memRssDescription");
  memRssDescription->setMinimumHeight(100);
  bodyLayout()->addWidget(memRssDescription, 1);

  bind(edRss20Page, &BlogOptionsRec::Rss20PageName);
  bind(edRss091Page, &BlogOptionsRec::Rss091PageName);
  bind(cbBlogRSSSuppress091, &BlogOptionsRec::Rss091Feed);
  bind(edRssChannelTitle, &BlogOptionsRec::RssChannelTitle);
  bind(edRSSChannelDesc, &BlogOptionsRec::RssChannelLink);
  bind(cbBlogRSSItemText, &BlogOptionsRec::RssItemText);
  bind([this](const BlogOptionsRec& o) {
         cbBlogRSSNumberOfItems->setCurrentIndex(RssItemCountPosition(o.RssItemEntries));
       },
       [this](BlogOptionsRec& o) {
         o.RssItemEntries = RssItemCountFromPosition(cbBlogRSSNumberOfItems->currentIndex());
       });
  bind(memRssDescription, &BlogOptionsRec::RssDescription);
}

bool EditRssOptions(QWidget* parent, BlogOptionsRec& options, const std::function<void()>& save,
                    const OptionDialogEnv& env) {
  return RunOptionsDialog<TOptRSSForm>(parent, options, save, env);
}

bool EditRssOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env) {
  return EditRssOptions(parent, blog.options(), [&blog] { blog.SaveOptions(); }, env);
}

}  // namespace lark::desk
