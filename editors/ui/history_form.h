// "History" of the entry editor: the versions that the entry's saves kept, each beside
// the text being edited with the words marked that were added or removed since, and
// "Restore", which hands the chosen version back to the editor (stored only by Save).
#pragma once
#include <QDialog>
#include <optional>
#include <vector>

#include "store/entry_versions.h"

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace lark::desk {

class THistoryForm : public QDialog {
  Q_OBJECT
 public:
  // `versions` newest first; `current` the entry's text as it stands in the editor.
  THistoryForm(std::vector<lark::EntryVersion> versions, std::string current, QWidget* parent = nullptr);

  // The version chosen with Restore; nothing after Close.
  const std::optional<lark::EntryVersion>& chosen() const { return chosen_; }

  QListWidget* lbVersions = nullptr;
  QTextBrowser* memVersion = nullptr;  // the version, removed words marked
  QTextBrowser* memCurrent = nullptr;  // the text being edited, added words marked
  QPushButton* btnRestore = nullptr;
  QPushButton* btnClose = nullptr;

 private:
  void showVersion(int row);

  std::vector<lark::EntryVersion> versions_;
  std::string current_;
  std::optional<lark::EntryVersion> chosen_;
};

}  // namespace lark::desk
