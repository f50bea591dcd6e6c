#include "widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

namespace lark::desk {

namespace {

bool TakesWheelOnlyWithFocus(const QObject* watched) {
  return qobject_cast<const QComboBox*>(watched) || qobject_cast<const QAbstractSpinBox*>(watched);
}

class WheelGuard final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish && TakesWheelOnlyWithFocus(watched)) {
      // Before it is first shown: the wheel no longer hands out focus (the application
      // would otherwise focus the control under the pointer before the guard sees it).
      auto* w = static_cast<QWidget*>(watched);
      if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    }
    if (event->type() == QEvent::Wheel && TakesWheelOnlyWithFocus(watched) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
      passToScrollArea(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event));
      return true;
    }
    return false;
  }

 private:
  // The scroll area the control sits in turns instead. Handed over here rather than
  // left to the application's propagation, which only carries the window system's own
  // events up to the parents.
  static void passToScrollArea(QWidget* control, QWheelEvent* wheel) {
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(p);
      if (!area) continue;
      QWidget* viewport = area->viewport();
      QWheelEvent turned(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                         wheel->phase(), wheel->inverted(), wheel->source());
      QApplication::sendEvent(viewport, &turned);
      break;
    }
    wheel->accept();
  }
};

}  // namespace

void InstallWheelGuard(QApplication& app) {
  static constexpr char kName[] = "larkWheelGuard";
  if (app.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* guard = new WheelGuard(&app);
  guard->setObjectName(kName);
  app.installEventFilter(guard);
}

}  // namespace lark::desk
