#include "widgets/desk_context.h"

#include <QMessageBox>

// The pictures live in the desktop library, which is static: their registration has
// to be asked for, or the linker drops it. Asking again is harmless.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace lark::desk {

DeskContext::DeskContext(QObject* parent) : QObject(parent) { InitDesktopResources(); }

DeskContext::~DeskContext() = default;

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
