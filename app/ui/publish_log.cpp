#include "app/ui/publish_log.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <memory>
#include <mutex>

#include "widgets/gui_thread.h"

namespace lark::desk {

namespace {

// Lines shown per visit of the window thread; the rest wait for the next visit, so that
// the window keeps answering while a long run's lines come in.
constexpr std::size_t kLinesPerVisit = 500;

struct Entry {
  bool clears = false;  // "clear the box" rather than a line
  LogColor color = LogColor::Plain;
  std::string text;
};

}  // namespace

struct PublishLog::Queue : std::enable_shared_from_this<PublishLog::Queue> {
  QPointer<QTextEdit> box;
  std::mutex mutex;
  std::deque<Entry> waiting;
  bool visitPosted = false;

  void add(Entry entry) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      waiting.push_back(std::move(entry));
      if (visitPosted) return;
      visitPosted = true;
    }
    visitLater();
  }

  // The posted call holds a share of the queue: a log closed meanwhile leaves it valid.
  void visitLater() {
    // On the window thread this runs at once, so the line shows at once.
    PostToGuiThread([self = shared_from_this()] { self->visit(); });
  }

  void visit() {
    std::deque<Entry> batch;
    bool more = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      const std::size_t n = std::min(waiting.size(), kLinesPerVisit);
      batch.assign(std::make_move_iterator(waiting.begin()),
                   std::make_move_iterator(waiting.begin() + static_cast<std::ptrdiff_t>(n)));
      waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(n));
      more = !waiting.empty();
      visitPosted = more;
    }
    show(batch);
    // The rest comes after whatever else waits (input, painting, timers): a zero timer
    // runs only once the window thread has nothing more pressing.
    if (more) QTimer::singleShot(0, box, [self = shared_from_this()] { self->visit(); });
  }

  void show(const std::deque<Entry>& batch) {
    if (!box || batch.empty()) return;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const Entry& e : batch) {
      if (e.clears) {
        cursor.endEditBlock();
        box->clear();
        cursor = QTextCursor(box->document());
        cursor.beginEditBlock();
        continue;
      }
      QTextCharFormat format;
      const QColor c = ColorOf(e.color);
      format.setForeground(c.isValid() ? QBrush(c) : box->palette().brush(QPalette::Text));
      if (!box->document()->isEmpty()) cursor.insertBlock();
      cursor.insertText(QString::fromStdString(e.text), format);
    }
    cursor.endEditBlock();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  }
};

PublishLog::PublishLog(QTextEdit* box) : queue_(std::make_shared<Queue>()) { queue_->box = box; }

PublishLog::~PublishLog() = default;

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
  queue_->add(Entry{false, color, text});
}

void PublishLog::clear() { queue_->add(Entry{true, LogColor::Plain, {}}); }

}  // namespace lark::desk
