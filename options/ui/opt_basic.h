// The basic options of a blog: title, address, home page length, archives, date format.
#pragma once
#include <QComboBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptBasicForm : public OptionsFrame {
  Q_OBJECT
 public:
  explicit TOptBasicForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  StoredLineEdit* edBlogTitle = nullptr;
  StoredLineEdit* edBlogURL = nullptr;
  QComboBox* cbBlogIndexEntries = nullptr;
  QComboBox* cbBlogPagePer = nullptr;
  QComboBox* cbCategory = nullptr;
  QComboBox* cbBlogEntryDateFormat = nullptr;
  StoredMemo* memBlogAbout = nullptr;
};

}  // namespace lark::desk
