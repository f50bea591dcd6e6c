#include "widgets/desk_context.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

// The pictures live in the desktop library, which is static: their registration has
// to be asked for, or the linker drops it. Asking again is harmless.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace lark::desk {

DeskContext::DeskContext(QObject* parent) : QObject(parent) { InitDesktopResources(); }

namespace {

// The context whose form font the windows follow; null when none does.
QPointer<DeskContext> g_following;

// A window's own font before any form font was laid over it, kept on the window so
// that a second application starts again from it instead of piling up.
constexpr const char* kDesignedFont = "larkDesignedFont";
// The form font description last laid over the window, so that polish and show do not
// apply the same font twice.
constexpr const char* kAppliedFont = "larkAppliedFormFont";

bool TakesFormFont(const QWidget* w) {
  if (!w->isWindow()) return false;
  // Menus, drop-down lists and tips belong to the control that opens them.
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

}  // namespace

DeskContext::~DeskContext() {
  if (g_following == this) qApp->removeEventFilter(this);
}

void DeskContext::followFormFont() {
  if (g_following == this) return;
  if (g_following) qApp->removeEventFilter(g_following);
  g_following = this;
  qApp->installEventFilter(this);
  applyFormFont();
}

bool DeskContext::followsFormFont() const { return g_following == this; }

DisplayFont DeskContext::formFontOver(const DisplayFont& designed) const {
  DisplayFont f = designed;
  settings_.fontForm.applyTo(f);
  const double points = f.font.pointSizeF();
  if (points > kLargestFormPointSize) f.font.setPointSizeF(kLargestFormPointSize);
  if (points > 0 && points < kSmallestFormPointSize) f.font.setPointSizeF(kSmallestFormPointSize);
  return f;
}

void DeskContext::applyFormFont() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (TakesFormFont(w)) {
      w->setProperty(kAppliedFont, QVariant());
      applyFormFontTo(w);
    }
}

void DeskContext::applyFormFontTo(QWidget* window) {
  const QString description = settings_.fontForm.text();
  if (window->property(kAppliedFont).toString() == description) return;
  QVariant designed = window->property(kDesignedFont);
  if (!designed.isValid()) {
    designed = QVariant::fromValue(window->font());
    window->setProperty(kDesignedFont, designed);
  }
  DisplayFont base = DisplayFontOf(window);
  base.font = designed.value<QFont>();
  ApplyDisplayFont(window, formFontOver(base));
  window->setProperty(kAppliedFont, description);
}

bool DeskContext::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (TakesFormFont(w)) applyFormFontTo(w);
  }
  return QObject::eventFilter(watched, event);
}

QPixmap DeskContext::BackgroundPicture(int index) {
  InitDesktopResources();
  switch (index) {
    case 1: return QPixmap(":/desktop/Back1.png");
    case 2: return QPixmap(":/desktop/Back2.png");
    default: return QPixmap(":/desktop/Back0.png");
  }
}

void DeskContext::setBackgroundIndex(int index) {
  settings_.back = index;
  emit backgroundChanged();
  settingsChanged();
}

void DeskContext::setHelpViewer(std::function<void(const QString&, QWidget*)> viewer) {
  helpViewer_ = std::move(viewer);
}

void DeskContext::openHelpTopic(const QString& topic, QWidget* parent) {
  if (helpViewer_)
    helpViewer_(topic, parent);
  else
    ShowNoHelpViewer(topic, parent);
}

void ShowNoHelpViewer(const QString& topic, QWidget* parent) {
  // Stands in until the help viewer is built into the program.
  QMessageBox box(QMessageBox::Information, "Help",
                  QString("The help viewer is not available yet.\n\nTopic: %1").arg(topic),
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace lark::desk
