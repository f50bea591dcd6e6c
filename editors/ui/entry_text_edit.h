// The entry's text box: plain text as always, and files dropped onto it are handed to
// the editor (which stores the pictures among them and writes their tags at the point
// they were dropped) instead of being typed in as addresses.
#pragma once
#include <QPlainTextEdit>
#include <QStringList>
#include <functional>

namespace lark::desk {

class EntryTextEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // Called with the local files dropped, the caret already at the drop point.
  std::function<void(const QStringList& files)> filesDropped;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace lark::desk
