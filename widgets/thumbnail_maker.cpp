#include "widgets/thumbnail_maker.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace lark::desk {

namespace {

// The size as the header says and whether the picture is turned a quarter when shown.
struct HeaderSize {
  QSize raw;
  bool quarterTurn = false;
  QSize shown() const { return quarterTurn ? raw.transposed() : raw; }
};

HeaderSize ReadHeader(QImageReader& reader) {
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  HeaderSize h;
  h.raw = reader.size();
  h.quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
  return h;
}

bool Usable(QSize size) { return size.isValid() && !size.isEmpty(); }

// AVIF files are pictures of the web even where Qt has no decoder for them.
bool LooksLikeAvif(const QByteArray& head) {
  return head.size() >= 12 && head.mid(4, 4) == "ftyp" &&
         (head.mid(8, 4) == "avif" || head.mid(8, 4) == "avis");
}

}  // namespace

Thumbnail MakeThumbnail(const QByteArray& bytes, int edge) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const HeaderSize header = ReadHeader(reader);
  Thumbnail t;
  if (!Usable(header.raw)) return t;
  t.ownSize = header.shown();
  if (qint64(header.raw.width()) * header.raw.height() > kMostPreviewPixels) return t;
  // The decoder scales the picture as stored; the turn comes after.
  QSize target = header.raw;
  if (target.width() > edge || target.height() > edge) target.scale(edge, edge, Qt::KeepAspectRatio);
  target = target.expandedTo(QSize(1, 1));
  reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return t;
  // A decoder that cannot scale while it decodes hands back the whole picture.
  if (image.width() > edge || image.height() > edge)
    image = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  t.image = std::move(image);
  return t;
}

QSize OrientedPictureSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const HeaderSize header = ReadHeader(reader);
  return Usable(header.raw) ? header.shown() : QSize();
}

bool IsPictureFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (LooksLikeAvif(file.peek(12))) return true;
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  return !reader.format().isEmpty() && Usable(reader.size());
}

}  // namespace lark::desk
