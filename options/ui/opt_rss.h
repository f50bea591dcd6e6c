// The RSS options: feed names, channel, item text and how many items a feed carries, and
// the files and tags for search engines and the newer feed readers.
#pragma once
#include <QCheckBox>
#include <QComboBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptRSSForm : public OptionsFrame {
  Q_OBJECT
 public:
  explicit TOptRSSForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  StoredLineEdit* edRss20Page = nullptr;
  StoredLineEdit* edRss091Page = nullptr;
  QCheckBox* cbBlogRSSSuppress091 = nullptr;
  StoredLineEdit* edRssChannelTitle = nullptr;
  StoredLineEdit* edRSSChannelDesc = nullptr;  // the channel link, named as it always was
  QComboBox* cbBlogRSSItemText = nullptr;
  QComboBox* cbBlogRSSNumberOfItems = nullptr;
  StoredMemo* memRssDescription = nullptr;
  // Search engines and feeds.
  QCheckBox* cbAtomFeed = nullptr;
  QCheckBox* cbJsonFeed = nullptr;
  QCheckBox* cbSitemap = nullptr;
  QCheckBox* cbHeadTags = nullptr;
  QCheckBox* cbSiteSearch = nullptr;
};

}  // namespace lark::desk
