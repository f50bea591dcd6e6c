// Small pictures of the blog's pictures for the lists and the entry editor, made from
// the stored bytes. Stored bytes may be anything a person once added: a truncated file,
// a header that claims 30,000 x 30,000 pixels, a text file named .png. The maker reads
// the header first, refuses sizes no preview is worth, lets the decoder scale while it
// decodes where it can, and leaves Qt's allocation limit in force; what cannot be read
// gives no image (the caller shows a placeholder), never a crash or a long stall.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace lark::desk {

// Larger pictures get no preview: decoding them alone would take seconds.
inline constexpr qint64 kMostPreviewPixels = 200'000'000;

struct Thumbnail {
  QImage image;   // null when no preview can be made
  QSize ownSize;  // as shown (EXIF orientation applied); invalid when unreadable
};

// At most edge x edge pixels, the picture's proportions kept; never enlarged.
Thumbnail MakeThumbnail(const QByteArray& bytes, int edge);
// The picture's size as shown, from its header alone.
QSize OrientedPictureSize(const QByteArray& bytes);
// Whether the file holds a picture (by its content, whatever its name says).
bool IsPictureFile(const QString& path);

}  // namespace lark::desk
