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

bool ChooseTemplate(QWidget* parent, BlogOptionsRec& options, const std::function<void()>& save,
                    const OptionDialogEnv& env);
// On the open blog; the packages are looked for in the blog's program folder unless the
// environment names another.
bool ChooseTemplate(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env = {});
// For the questions of a new blog: edits `options` in place, the caller saves.
bool ChooseTemplateDialog(QWidget* parent, BlogOptionsRec& options,
                          const std::filesystem::path& programFolder, OptionDialogEnv env = {});

}  // namespace lark::desk
