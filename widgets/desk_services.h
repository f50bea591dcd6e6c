// The program-wide look and services that every window of the desktop reads: the
// background picture of the title bars, the display fonts, the entry editor's last
// place, the help topics and the status window. The main window fills them from the
// settings file at start and writes them back at close; until then they hold the
// designed defaults, so a window built alone (in a test) looks as designed.
#pragma once
#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>

#include "widgets/font_description.h"

namespace lark {
class Status;
}

namespace lark::desk {

struct WindowGeometry {
  int top = 20;
  int left = 20;
  int height = 20;
  int width = 20;
  bool maximised = false;
};

class DeskServices : public QObject {
  Q_OBJECT
 public:
  static DeskServices& instance();

  // 0 grey, 1 green, 2 brown; another value is kept as it is and shows grey.
  int backgroundIndex() const { return backgroundIndex_; }
  const QPixmap& background() const { return background_; }
  void setBackgroundIndex(int index);
  // The picture for an index ("Back0", "Back1", "Back2" of the program's resources).
  static QPixmap BackgroundPicture(int index);

  QString fontForm = ",,,,";
  QString fontLists = ",,,,";
  QString fontEntryText = ",,,,";
  // The main window's designed font, captured before any stored font is applied.
  QString startFont = ",,,,";
  // Where the entry editor was last; the editor updates it when it closes.
  WindowGeometry entryGeometry;

  // Opens the help viewer on a topic. The viewer installs itself with setHelpViewer.
  void openHelpTopic(const QString& topic, QWidget* parent = nullptr);
  void setHelpViewer(std::function<void(const QString& topic, QWidget* parent)> viewer);

  // The status window as the core sees it; safe to call from a job's worker thread.
  lark::Status& status();

 signals:
  void backgroundChanged();

 private:
  DeskServices();
  int backgroundIndex_ = 0;
  QPixmap background_;
  std::function<void(const QString&, QWidget*)> helpViewer_;
};

// Short forms for the two services every dialog's "Help" and title bar need.
inline void OpenHelpTopic(const QString& topic, QWidget* parent = nullptr) {
  DeskServices::instance().openHelpTopic(topic, parent);
}

}  // namespace lark::desk
