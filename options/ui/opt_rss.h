// The RSS options: feed names, channel, item text and how many items a feed carries.
#pragma once
#include <QCheckBox>
#include <QComboBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptRSSForm : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptRSSForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  TStoredLineEdit* edRss20Page = nullptr;
  TStoredLineEdit* edRss091Page = nullptr;
  QCheckBox* cbBlogRSSSuppress091 = nullptr;
  TStoredLineEdit* edRssChannelTitle = nullptr;
  TStoredLineEdit* edRSSChannelDesc = nullptr;  // the channel link, named as it always was
  QComboBox* cbBlogRSSItemText = nullptr;
  QComboBox* cbBlogRSSNumberOfItems = nullptr;
  TStoredMemo* memRssDescription = nullptr;
};

}  // namespace lark::desk
