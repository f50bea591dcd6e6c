// Thumbnails of the open blog's pictures, made on threads of their own and kept for the
// windows that show them: a list asks for the rows it paints, so a blog of thousands
// of pictures is read only as far as it is scrolled, and the window never waits.
//
// Invariants: the window's thread alone touches the kept thumbnails and the signal; the
// workers read the bytes on connections of their own (never the blog's) and hand back
// a finished image. The newest request is served first and only the most recent few
// wait, so that scrolling past a thousand rows makes no queue of a thousand. A clear()
// forgets everything, and what a worker finishes for an earlier blog is dropped.
#pragma once
#include <QCache>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace lark::desk {

class ThumbnailCache : public QObject {
  Q_OBJECT
 public:
  explicit ThumbnailCache(QObject* parent = nullptr, int threads = 2);
  ~ThumbnailCache() override;

  struct Entry {
    QImage image;   // null: no preview can be made (a placeholder is shown)
    QSize ownSize;  // invalid when unreadable
  };
  // What is known of the picture; when nothing is yet, it is asked for and ready()
  // follows. Pictures of another blog than the last one asked about are forgotten.
  std::optional<Entry> find(const std::filesystem::path& blogFile, qint64 key, int edge);
  void clear();
  // Requests waiting or being made.
  int pending() const;

  static constexpr int kMostWaiting = 48;

 signals:
  void ready(qint64 key, int edge);

 private:
  struct Request {
    std::filesystem::path blogFile;
    qint64 key;
    int edge;
    quint64 round;
    bool operator<(const Request& o) const {
      return std::tie(key, edge) < std::tie(o.key, o.edge);
    }
  };
  void work();
  void deliver(const Request& request, const Entry& entry);

  QThreadPool pool_;
  QCache<QString, Entry> kept_;
  std::filesystem::path blog_;
  quint64 round_ = 0;  // window thread only

  mutable std::mutex m_;
  std::deque<Request> waiting_;  // newest first
  std::set<Request> asked_;      // waiting or being made (window thread)
  int working_ = 0;
};

}  // namespace lark::desk
