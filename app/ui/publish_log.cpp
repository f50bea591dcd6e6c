#include "app/ui/publish_log.h"

#include <QScrollBar>
#include <QTextCursor>

#include "app/ui/gui_thread.h"

namespace lark::desk {

QColor PublishLog::ColorOf(LogColor color) {
  switch (color) {
    case LogColor::Red: return {200, 0, 0};
    case LogColor::Green: return {0, 128, 0};
    case LogColor::Blue: return {0, 0, 200};
    case LogColor::Plain: break;
  }
  return {};
}

void PublishLog::line(LogColor color, const std::string& text) {
  PostToGuiThread([box = box_, color, text] {
    if (!box) return;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    const QColor c = ColorOf(color);
    format.setForeground(c.isValid() ? QBrush(c) : box->palette().brush(QPalette::Text));
    if (!box->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(text), format);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  });
}

void PublishLog::clear() {
  PostToGuiThread([box = box_] {
    if (box) box->clear();
  });
}

}  // namespace lark::desk
