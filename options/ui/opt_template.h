// The template choice: the packages in the program's folder with their descriptions,
// "Add New Templates" to copy more in, and a way to the maker's template page.
#pragma once
#include <QComboBox>
#include <QPushButton>
#include <memory>

#include "options/template_catalog.h"
#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptTemplateForm : public OptionsFrame {
  Q_OBJECT
 public:
  // Looks for the packages at once, in env.programFolder.
  explicit TOptTemplateForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);
  ~TOptTemplateForm() override;

  QLineEdit* edCurrentTemplate = nullptr;
  QComboBox* cbTemplateList = nullptr;
  QPlainTextEdit* memTemplateDesc = nullptr;
  QPushButton* btnAddNewTemplates = nullptr;
  QPushButton* btnMoreTemplates = nullptr;

  const TemplateCatalog& catalog() const { return catalog_; }

 private:
  void listItem(const TemplateCatalog::Item& item);
  void showDescription(int position);
  void addNewTemplates();
  void openTemplatePage();

  std::unique_ptr<Prompt> ownPrompt_;  // message boxes, when the caller gave no prompt
  Prompt* prompt_ = nullptr;
  TemplateCatalog catalog_;
};

}  // namespace lark::desk
