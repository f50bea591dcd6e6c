// The advanced options: formatting, page names, captions and titles of the index pages.
#pragma once
#include <QCheckBox>
#include <QComboBox>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptAdvancedForm : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptAdvancedForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  QComboBox* cbHTMLFormatting = nullptr;
  QComboBox* cbBlogHTMLextension = nullptr;
  TStoredLineEdit* edPageNamePrefix = nullptr;

  TStoredLineEdit* edBlogIndexName = nullptr;
  TStoredLineEdit* edBlogIndexCaption = nullptr;
  QCheckBox* cbBlogRecentEntriesOnHomePage = nullptr;

  TStoredLineEdit* edBlogRecentEntriesName = nullptr;
  TStoredLineEdit* edBlogRecentEntriesCaption = nullptr;
  TStoredLineEdit* edBlogTitleRecentEntries = nullptr;
  QCheckBox* cbBlogRecentEntriesPageNavbar = nullptr;

  TStoredLineEdit* edBlogIndexByMonthName = nullptr;
  TStoredLineEdit* edBlogByMonthCaption = nullptr;
  TStoredLineEdit* edBlogTitleArchiveByMonth = nullptr;
  TStoredLineEdit* edBlogTitleDailyEntries = nullptr;
  TStoredLineEdit* edBlogTitleWeeklyEntries = nullptr;
  QCheckBox* cbIncludeMetaDescOnArchivePages = nullptr;

  TStoredLineEdit* edBlogIndexArticleName = nullptr;
  TStoredLineEdit* edBlogArticleCaption = nullptr;
  TStoredLineEdit* edBlogTitleArticleIndex = nullptr;
  QComboBox* cbArticleListStyle = nullptr;
  QCheckBox* cbArticleIndexNavBar = nullptr;
  QCheckBox* cbShowArticlesByMonth = nullptr;
  QCheckBox* cbIncludeArticleTeasers = nullptr;

  TStoredLineEdit* edBlogIndexCategoryName = nullptr;
  TStoredLineEdit* edBlogCategoryCaption = nullptr;
  TStoredLineEdit* edBlogTitleCategoryIndex = nullptr;
  QComboBox* cbCategoryListStyle = nullptr;
  QCheckBox* cbCategoryIndexNavBar = nullptr;
  QCheckBox* cbIncludeCategoryTeasers = nullptr;

  TStoredLineEdit* edBlogReadThisArticleCaption = nullptr;
  TStoredLineEdit* edBlogCoolLinkCaption = nullptr;
  TStoredLineEdit* edBlogParentSiteURL = nullptr;
  TStoredLineEdit* edBlogParentSiteCaption = nullptr;
};

}  // namespace lark::desk
