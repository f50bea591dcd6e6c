// The basic options of a blog: title, address, home page length, archives, date format.
#pragma once
#include <QComboBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptBasicForm : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptBasicForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  TStoredLineEdit* edBlogTitle = nullptr;
  TStoredLineEdit* edBlogURL = nullptr;
  QComboBox* cbBlogIndexEntries = nullptr;
  QComboBox* cbBlogPagePer = nullptr;
  QComboBox* cbCategory = nullptr;
  QComboBox* cbBlogEntryDateFormat = nullptr;
  TStoredMemo* memBlogAbout = nullptr;
};

}  // namespace lark::desk
