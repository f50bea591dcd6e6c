// The extra-file picker: chooses one of the blog's extra files for "Insert Blog File",
// with the link's text.
#pragma once
#include <optional>

#include "editors/ui/html_bar.h"
#include "editors/ui/picker_base.h"

class QLineEdit;

namespace lark::desk {

class TSelectBlogFile : public BlogPicker {
  Q_OBJECT
 public:
  explicit TSelectBlogFile(EditorEnv& env, QWidget* parent = nullptr);
  QString linkText() const;

 protected:
  void addRow() override;

 private:
  QLineEdit* edLinkText;
};

std::optional<FilePick> PickFile(EditorEnv& env, QWidget* parent);

}  // namespace lark::desk
