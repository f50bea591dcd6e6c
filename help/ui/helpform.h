// The help viewer: the contents index on the left (owner-drawn, with a search box above
// it), the chosen topic on the right, "Back", "Print" and "Close Help" in the top bar. At most
// one is open at a time; InstallHelpViewer makes it what every "Help" button opens.
#pragma once
#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "help/contents_index.h"

class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace lark::desk {

class DeskContext;
class TiledTitleBar;

// Where the viewer reads the index ("CONTENTS") and the topic documents (by their
// upper-case names); nothing when there is no such file.
using HelpReader = std::function<std::optional<QByteArray>(const QString& name)>;
// The help carried by the program: the Qt resources ":/help/<name>".
HelpReader ProgramHelp();

class TTheHelpForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTheHelpForm(DeskContext& desk, QWidget* parent = nullptr, HelpReader help = ProgramHelp());
  ~TTheHelpForm() override;

  // Selects the entry of that topic name (exact letter case, the last of several) and
  // shows its topic; a name no entry carries leaves the selection where it is.
  void showTopic(const QString& topic);

  // Asks where to print; the print dialog unless a test answers instead.
  std::function<bool(QPrinter&, QWidget*)> choosePrinter;

  // For the tests and the search: the entries as read from the index.
  const std::vector<help::ContentsEntry>& entries() const { return entries_; }
  int selectedEntry() const;
  QString shownText() const;
  // The entries the search leaves in the list, in order.
  std::vector<int> visibleEntries() const;
  // The three icons by level (1 folder, 2 page, 3 subtopic).
  const QPixmap& levelIcon(int level) const;

 signals:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool handleKey(QObject* from, QKeyEvent* key);
  void selectEntry(int row, bool remember);
  void showSelected();
  void openLink(const QUrl& url);
  void goBack();
  void goForward();
  void applySearch(const QString& words);
  void openFirstHit();
  void print();
  // The index as wide as its longest title, and the window wide enough for both.
  void fitIndexWidth();
  void updateBackButton();

  DeskContext& desk_;
  HelpReader help_;
  TiledTitleBar* titleBar_ = nullptr;
  QLineEdit* edSearch_ = nullptr;
  QListWidget* lbContents_ = nullptr;
  QTextBrowser* memTopic_ = nullptr;
  QPushButton* btnBack_ = nullptr;
  std::vector<help::ContentsEntry> entries_;
  std::vector<std::string> searchText_;  // per entry: title and topic text, lower case
  QPixmap icons_[3];
  std::vector<int> back_, forward_;
  int shownRow_ = -1;
};

// Makes the viewer what DeskContext::openHelpTopic opens: it closes the open viewer, if
// any, and opens a new one owned by `owner` (or by the modal dialog that asked, so that
// it can be used while that dialog waits) on the given topic.
void InstallHelpViewer(DeskContext& desk, QWidget* owner);
// Whether InstallHelpViewer made the viewer this context's help.
bool HelpViewerInstalled(DeskContext& desk);
// The viewer open now, if any, among those InstallHelpViewer opened for this context.
TTheHelpForm* OpenHelpViewer(DeskContext& desk);

}  // namespace lark::desk
