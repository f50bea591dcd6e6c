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

// Edits the basic options of `options`; after "Save" the edited copy replaces them and
// `save` runs. Returns true after "Save".
bool EditBasicOptions(QWidget* parent, BlogOptionsRec& options, const std::function<void()>& save,
                      const OptionDialogEnv& env = {});
// The same on the open blog, whose option rows are rewritten after "Save".
bool EditBasicOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env = {});
// For the questions of a new blog: edits `options` in place, the caller saves.
bool EditBasicOptionsDialog(QWidget* parent, BlogOptionsRec& options,
                            const OptionDialogEnv& env = {});

}  // namespace lark::desk
