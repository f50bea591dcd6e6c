/*
 * Lets a widget receive local files dropped on it. The filter turns on drops for its target,
 * intercepts the drag and drop events, and applies the same two tests to each: the accepting
 * callback and a non-empty list of local paths. A drop that passes hands its paths to the dropped
 * callback.
 */
#include "widgets/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace lark::desk {

// Keeps the source's order and skips addresses that are not local: two files and a web address
// give two paths. Null data gives an empty list.
QStringList LocalFilesOf(const QMimeData* source) {
  QStringList files;
  if (!source || !source->hasUrls()) return files;
  for (const QUrl& url : source->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

// The target becomes the parent and so deletes the filter with itself. Both callbacks are called
// without a check, so neither may be empty.
FileDropFilter::FileDropFilter(QWidget* target, std::function<bool()> accepting,
                               std::function<void(const QStringList&)> dropped)
    : QObject(target), accepting_(std::move(accepting)), dropped_(std::move(dropped)) {
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves both.
      auto* drag = static_cast<QDropEvent*>(event);
      if (accepting_() && !LocalFilesOf(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      // True keeps the event from the widget's own handlers, even when the drag was refused.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList files = LocalFilesOf(drop->mimeData());
      // Asked again because the accepting callback may answer differently than it did during the
      // drag.
      if (!accepting_() || files.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      dropped_(files);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace lark::desk
