/*
 * Makes thumbnails on a thread pool and keeps them for one blog at a time. find() returns a kept
 * entry or queues a request; work() makes the picture, and deliver(), queued to this object's
 * thread, stores it and emits ready(). The mutex covers just waiting_ and working_, so find() and
 * clear() belong on that same thread.
 */
#include "widgets/thumbnail_cache.h"

#include <QMetaObject>

#include "store/stored_files.h"
#include "widgets/thumbnail_maker.h"

namespace lark::desk {

namespace {

// What the kept thumbnails may take, in bytes of their pixels.
constexpr int kKeptBytes = 64 * 1024 * 1024;

QString KeyOf(qint64 key, int edge) { return QString::number(key) + '/' + QString::number(edge); }

}  // namespace

ThumbnailCache::ThumbnailCache(QObject* parent, int threads) : QObject(parent), kept_(kKeptBytes) {
  pool_.setMaxThreadCount(std::max(1, threads));
}

ThumbnailCache::~ThumbnailCache() {
  {
    std::lock_guard lock(m_);
    waiting_.clear();
  }
  // Running jobs use this object and need the lock to finish, so the wait comes after its release.
  pool_.waitForDone();
}

std::optional<ThumbnailCache::Entry> ThumbnailCache::find(const std::filesystem::path& blogFile,
                                                          qint64 key, int edge) {
  if (blogFile != blog_) {
    clear();
    blog_ = blogFile;
  }
  if (Entry* e = kept_.object(KeyOf(key, edge))) return *e;
  Request r{blogFile, key, edge, round_};
  if (asked_.count(r)) return std::nullopt;
  asked_.insert(r);
  {
    std::lock_guard lock(m_);
    waiting_.push_front(r);
    if (waiting_.size() > static_cast<std::size_t>(kMostWaiting)) {
      // The oldest wait no more; painting their rows again asks again.
      asked_.erase(waiting_.back());
      waiting_.pop_back();
    }
  }
  // Each job takes the newest request, not necessarily this one, and ends at once if none is left.
  pool_.start([this] { work(); });
  return std::nullopt;
}

void ThumbnailCache::clear() {
  // Results still being made carry the old round, and deliver() drops them; keys of another blog
  // could otherwise match.
  ++round_;
  kept_.clear();
  asked_.clear();
  std::lock_guard lock(m_);
  waiting_.clear();
}

int ThumbnailCache::pending() const {
  std::lock_guard lock(m_);
  return static_cast<int>(waiting_.size()) + working_;
}

void ThumbnailCache::work() {
  Request r;
  {
    std::lock_guard lock(m_);
    if (waiting_.empty()) return;
    r = waiting_.front();
    waiting_.pop_front();
    ++working_;
  }
  Entry entry;
  if (std::optional<std::string> bytes = ReadPictureBytesApart(r.blogFile, r.key)) {
    Thumbnail t = MakeThumbnail(QByteArray::fromStdString(*bytes), r.edge);
    entry.image = std::move(t.image);
    entry.ownSize = t.ownSize;
  }
  QMetaObject::invokeMethod(this, [this, r, entry] { deliver(r, entry); }, Qt::QueuedConnection);
  std::lock_guard lock(m_);
  --working_;
}

void ThumbnailCache::deliver(const Request& request, const Entry& entry) {
  if (request.round != round_) return;
  asked_.erase(request);
  // A failed picture is kept too, at a nominal cost, so that repainting does not read it again
  // each time.
  const qint64 bytes = entry.image.isNull() ? 64 : entry.image.sizeInBytes();
  kept_.insert(KeyOf(request.key, request.edge), new Entry(entry),
               static_cast<int>(std::min<qint64>(bytes, kKeptBytes)));
  emit ready(request.key, request.edge);
}

}  // namespace lark::desk
