// The advanced options: formatting, page names, captions and titles of the index pages.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

// Its pointers are for reaching single controls from outside; the dialog loads and saves through
// the bindings that OptionsFrame keeps, not through these members.
class TOptAdvancedForm : public OptionsFrame {
  Q_OBJECT
 public:
  explicit TOptAdvancedForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  // The controls belong to the dialog's body, so nobody may delete them through these pointers.
  // The nullptr initialisers run after the base constructor and before the body of this one, which
  // is why the rows must be added in that body and not by the base class.
  QComboBox* cbHTMLFormatting = nullptr;
  QComboBox* cbBlogHTMLextension = nullptr;
  StoredLineEdit* edPageNamePrefix = nullptr;

  StoredLineEdit* edBlogIndexName = nullptr;
  StoredLineEdit* edBlogIndexCaption = nullptr;
  QCheckBox* cbBlogRecentEntriesOnHomePage = nullptr;

  StoredLineEdit* edBlogRecentEntriesName = nullptr;
  StoredLineEdit* edBlogRecentEntriesCaption = nullptr;
  StoredLineEdit* edBlogTitleRecentEntries = nullptr;
  QCheckBox* cbBlogRecentEntriesPageNavbar = nullptr;

  StoredLineEdit* edBlogIndexByMonthName = nullptr;
  StoredLineEdit* edBlogByMonthCaption = nullptr;
  StoredLineEdit* edBlogTitleArchiveByMonth = nullptr;
  StoredLineEdit* edBlogTitleDailyEntries = nullptr;
  StoredLineEdit* edBlogTitleWeeklyEntries = nullptr;
  QCheckBox* cbIncludeMetaDescOnArchivePages = nullptr;

  StoredLineEdit* edBlogIndexArticleName = nullptr;
  StoredLineEdit* edBlogArticleCaption = nullptr;
  StoredLineEdit* edBlogTitleArticleIndex = nullptr;
  // Holds a position in the list of styles, as cbCategoryListStyle does, and not the text shown.
  QComboBox* cbArticleListStyle = nullptr;
  QCheckBox* cbArticleIndexNavBar = nullptr;
  QCheckBox* cbShowArticlesByMonth = nullptr;
  QCheckBox* cbIncludeArticleTeasers = nullptr;

  StoredLineEdit* edBlogIndexCategoryName = nullptr;
  StoredLineEdit* edBlogCategoryCaption = nullptr;
  StoredLineEdit* edBlogTitleCategoryIndex = nullptr;
  QComboBox* cbCategoryListStyle = nullptr;
  QCheckBox* cbCategoryIndexNavBar = nullptr;
  QCheckBox* cbIncludeCategoryTeasers = nullptr;

  StoredLineEdit* edBlogReadThisArticleCaption = nullptr;
  StoredLineEdit* edBlogCoolLinkCaption = nullptr;
  StoredLineEdit* edBlogParentSiteURL = nullptr;
  StoredLineEdit* edBlogParentSiteCaption = nullptr;

  // Limited to 0 to 999999, as spnVersionDays is; 0 has a meaning of its own in each, told in the
  // note below them.
  QSpinBox* spnVersionsPerEntry = nullptr;
  QSpinBox* spnVersionDays = nullptr;
  QCheckBox* cbHoldFutureEntries = nullptr;
};

}  // namespace lark::desk
