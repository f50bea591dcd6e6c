/*
 * Carries a function to the application's thread through Qt's event queue, or calls it directly
 * when already there or when no application object exists.
 */
#include "widgets/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace lark::desk {

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void RunOnGuiThreadAndWait(const std::function<void()>& fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  // Blocking on the caller's own thread would deadlock, hence the direct call above.
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void PostToGuiThread(std::function<void()> fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void PostToGuiThread(QObject* receiver, std::function<void()> fn) {
  if (OnGuiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
}

}  // namespace lark::desk
