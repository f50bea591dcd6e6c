// What the windows of the desktop share while the program runs: the program settings
// (background of the title bars, display fonts, the entry editor's last place), the
// main window's designed font, the help viewer and the status window. The main window
// owns the one context of the program and hands it to the windows it opens; a window
// built alone (in a test) makes its own, which holds the designed defaults.
#pragma once
#include <QObject>
#include <QPixmap>
#include <QString>

class QEvent;
class QWidget;
#include <functional>
#include <memory>

#include "widgets/font_description.h"
#include "widgets/pop_status.h"
#include "widgets/program_settings.h"

namespace lark::desk {

class DeskContext : public QObject {
  Q_OBJECT
 public:
  explicit DeskContext(QObject* parent = nullptr);
  ~DeskContext() override;

  // The one copy of the settings the file holds; the main window reads it at start and
  // writes it at close, and the windows read and change their parts in between. A
  // window that changes a part says so with settingsChanged(), and the main window
  // writes the file soon after, so that a crash keeps what was set.
  ProgramSettings& settings() { return settings_; }
  const ProgramSettings& settings() const { return settings_; }
  void settingsChanged() { emit settingsEdited(); }

  // 0 grey, 1 green, 2 brown; another value is kept as it is and shows grey. The title
  // bars that follow the background repaint when it changes through here.
  int backgroundIndex() const { return settings_.back; }
  QPixmap background() const { return BackgroundPicture(settings_.back); }
  void setBackgroundIndex(int index);
  // The picture for an index ("Back0", "Back1", "Back2" of the program's resources).
  static QPixmap BackgroundPicture(int index);

  // The main window's designed font, captured before any stored font is applied.
  FontDescription startFont;

  // Makes this the context whose form font ("Captions and Buttons") reaches every
  // top-level window of the program: each window takes it when it is first polished or
  // shown, whoever built it, and every open window takes it again from
  // applyFormFont(). One context follows at a time; the last one asked wins.
  void followFormFont();
  bool followsFormFont() const;
  // Lays the stored form font over every open window's designed font, now.
  void applyFormFont();
  // Lays it over one window's designed font (the font it had when first seen here).
  void applyFormFontTo(QWidget* window);
  // The form font as it applies over a designed font, its size held within what the
  // program offers: larger sizes would push the windows past any screen.
  DisplayFont formFontOver(const DisplayFont& designed) const;
  static constexpr double kLargestFormPointSize = 20.0;
  static constexpr double kSmallestFormPointSize = 6.0;

  // Opens the help viewer on a topic. The viewer installs itself with setHelpViewer.
  void openHelpTopic(const QString& topic, QWidget* parent = nullptr);
  void setHelpViewer(std::function<void(const QString& topic, QWidget* parent)> viewer);

  // The status window as the core sees it; safe to call from a job's worker thread.
  DesktopStatus& status() { return status_; }

 signals:
  void backgroundChanged();
  void settingsEdited();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgramSettings settings_;
  std::function<void(const QString&, QWidget*)> helpViewer_;
  DesktopStatus status_;
};

// The help a window shows when no viewer is installed.
void ShowNoHelpViewer(const QString& topic, QWidget* parent);

// The context a window works with: the one it was given or, for a window built alone,
// one of its own with the designed defaults.
class DeskLink {
 public:
  explicit DeskLink(DeskContext* given = nullptr)
      : own_(given ? nullptr : std::make_unique<DeskContext>()), desk_(given ? given : own_.get()) {}
  DeskLink(const DeskLink&) = delete;
  DeskLink& operator=(const DeskLink&) = delete;

  DeskContext& operator*() const { return *desk_; }
  DeskContext* operator->() const { return desk_; }
  DeskContext* get() const { return desk_; }

 private:
  std::unique_ptr<DeskContext> own_;
  DeskContext* desk_;
};

}  // namespace lark::desk
