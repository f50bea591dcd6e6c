#include "widgets/desk_services.h"

#include <QMessageBox>

#include "widgets/pop_status.h"

// The pictures live in the desktop library, which is static: their registration has
// to be asked for, or the linker drops it.
static void InitDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace lark::desk {

DeskServices::DeskServices() {
  InitDesktopResources();
  background_ = BackgroundPicture(0);
}

DeskServices& DeskServices::instance() {
  static DeskServices services;
  return services;
}

QPixmap DeskServices::BackgroundPicture(int index) {
  switch (index) {
    case 1: return QPixmap(":/desktop/Back1.png");
    case 2: return QPixmap(":/desktop/Back2.png");
    default: return QPixmap(":/desktop/Back0.png");
  }
}

void DeskServices::setBackgroundIndex(int index) {
  backgroundIndex_ = index;
  background_ = BackgroundPicture(index);
  emit backgroundChanged();
}

void DeskServices::setHelpViewer(std::function<void(const QString&, QWidget*)> viewer) {
  helpViewer_ = std::move(viewer);
}

void DeskServices::openHelpTopic(const QString& topic, QWidget* parent) {
  if (helpViewer_) {
    helpViewer_(topic, parent);
    return;
  }
  // Stands in until the help viewer is built into the program.
  QMessageBox box(QMessageBox::Information, "Help",
                  QString("The help viewer is not available yet.\n\nTopic: %1").arg(topic),
                  QMessageBox::Ok, parent);
  box.exec();
}

lark::Status& DeskServices::status() {
  static DesktopStatus status;
  return status;
}

}  // namespace lark::desk
