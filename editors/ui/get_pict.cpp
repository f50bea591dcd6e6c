/*
 * Runs the picture picker and gathers what a picture tag needs: the record's name and size, the
 * values typed and the measured size. While the dialog is open, a change of the current row
 * refreshes the stored size and the preview, and the thumbnail cache's ready signal refreshes the
 * preview once more when a missing image arrives. PickPicture reads the typed values after the
 * dialog has ended and then calls MeasuredPictureSize, which can use the thumbnail the preview
 * asked for.
 */
#include "editors/ui/get_pict.h"

#include <QButtonGroup>
#include <QPixmap>
#include <QTableView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "editors/picture_tag.h"
#include "editors/ui/editor_env.h"
#include "editors/ui/record_commands.h"
#include "editors/ui/tagimage.h"
#include "store/blog_db.h"
#include "store/stored_files.h"
#include "widgets/mnemonics.h"
#include "widgets/thumbnail_cache.h"
#include "widgets/thumbnail_delegate.h"
#include "widgets/thumbnail_maker.h"

namespace lark::desk {

namespace {

// Blank text, text that is not a whole number and values beyond int give the fallback: " 40 " is
// 40, "40px" is the fallback. Negative numbers pass through.
int IntOr(const QLineEdit* edit, int fallback) {
  bool ok = false;
  int v = edit->text().trimmed().toInt(&ok);
  return ok ? v : fallback;
}

ListLayout PickerPictureSpec() {
  return {ListedTable::Pictures,
          {{"BlogPictureName", "Picture Name", 300},
           {"BlogPictureDate", "Date Added", 150},
           {"BlogPictureSize", "Picture Size", 80}}};
}

}  // namespace

TSelectBlogPicture::TSelectBlogPicture(EditorEnv& env, QWidget* parent)
    : BlogPicker(env,
                  {BlogTable::Pictures, PickerPictureSpec(), tr("Insert a Picture"),
                   tr("Insert Picture"), tr("Insert"), "Pictures", tr("Add a Picture")},
                  parent) {
  auto line = [this](const char* name, const QString& text) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(name);
    return e;
  };
  edAltText = line("edAltText", {});
  edHeight = line("edHeight", {});
  edWidth = line("edWidth", {});
  edHSpace = line("edHSpace", "0");
  edVSpace = line("edVSpace", "0");
  lblStoredHeight = new QLabel(this);
  lblStoredHeight->setObjectName("lblStoredHeight");
  lblStoredWidth = new QLabel(this);
  lblStoredWidth->setObjectName("lblStoredWidth");

  QGridLayout* g = extras();
  g->addWidget(new QLabel(tr("Alt Text"), this), 0, 0);
  g->addWidget(edAltText, 0, 1, 1, 3);
  rgAlign = MakeAlignGroup(this, g, 1, 0);
  g->addWidget(new QLabel(tr("Height"), this), 2, 0);
  g->addWidget(edHeight, 2, 1);
  g->addWidget(lblStoredHeight, 2, 2);
  g->addWidget(new QLabel(tr("Width"), this), 3, 0);
  g->addWidget(edWidth, 3, 1);
  g->addWidget(lblStoredWidth, 3, 2);
  g->addWidget(new QLabel(tr("HSpace"), this), 4, 0);
  g->addWidget(edHSpace, 4, 1);
  g->addWidget(new QLabel(tr("VSpace"), this), 5, 0);
  g->addWidget(edVSpace, 5, 1);

  imgPreview = new QLabel(this);
  imgPreview->setObjectName("imgPreview");
  // Four pixels more than the preview edge, which leaves two on each side of a full-size
  // thumbnail.
  imgPreview->setFixedSize(kPreviewEdge + 4, kPreviewEdge + 4);
  imgPreview->setAlignment(Qt::AlignCenter);
  lblPreviewSize = new QLabel(this);
  lblPreviewSize->setObjectName("lblPreviewSize");
  lblPreviewSize->setAlignment(Qt::AlignCenter);
  // Spans rows 0 to 4 beside the fields, with its size text below in row 5.
  g->addWidget(imgPreview, 0, 4, 5, 1, Qt::AlignTop | Qt::AlignHCenter);
  g->addWidget(lblPreviewSize, 5, 4);
  g->setColumnStretch(3, 1);

  // A view does not own its delegate, so the list is also made its parent. The lambda asks for the
  // blog file at each call and holds env by reference, so env must outlive the picker.
  list()->setItemDelegate(new ThumbnailDelegate(env.thumbnails(), [&env] { return env.blogFile(); },
                                                kListEdge, list()));
  // Skips the list's own thumbnails and those of rows no longer current. With no current row,
  // currentKey() is empty and equals no key.
  connect(&env.thumbnails(), &ThumbnailCache::ready, this, [this](qint64 key, int edge) {
    if (edge == kPreviewEdge && currentKey() == key) showPreview();
  });
  connect(&env.tables.selection(BlogTable::Pictures), &TableSelection::currentChanged, this, [this] {
    showStoredSize();
    showPreview();
  });
  // The signal above tells only of later changes, so a row that is already current is shown here.
  showStoredSize();
  showPreview();
  resize(720, 560);
  GiveMnemonics(this);
}

void TSelectBlogPicture::showPreview() {
  std::optional<qint64> key = currentKey();
  if (!key || !env_.records.blog.isOpen()) {
    imgPreview->clear();
    lblPreviewSize->clear();
    return;
  }
  std::optional<ThumbnailCache::Entry> e = env_.thumbnails().find(env_.blogFile(), *key, kPreviewEdge);
  // No entry yet: the waiting placeholder stands without a size until ready arrives for this key
  // and edge.
  if (!e) {
    imgPreview->setPixmap(ThumbnailPlaceholder(kPreviewEdge, false));
    lblPreviewSize->clear();
  } else if (e->image.isNull()) {
    imgPreview->setPixmap(ThumbnailPlaceholder(kPreviewEdge, true));
    lblPreviewSize->setText(tr("No preview: the picture cannot be read"));
  } else {
    imgPreview->setPixmap(QPixmap::fromImage(e->image));
    // The size given is the picture's own, not that of the scaled preview.
    lblPreviewSize->setText(tr("%1 x %2 pixels").arg(e->ownSize.width()).arg(e->ownSize.height()));
  }
}

// Alt text of spaces alone counts as missing. Answering yes lets the choice go ahead without it;
// otherwise the picker stays open with the caret in the box.
bool TSelectBlogPicture::readyToChoose() {
  if (!edAltText->text().trimmed().isEmpty()) return true;
  if (env_.records.prompt.confirmYesNo(std::string(kNoAltTextQuestion))) return true;
  edAltText->setFocus();
  return false;
}

QString TSelectBlogPicture::altText() const { return edAltText->text(); }
// checkedId() is -1 when no button is checked, which becomes alignment 0.
int TSelectBlogPicture::align() const { return std::max(0, rgAlign->checkedId()); }
// An empty or unreadable height or width is -1, so it can be told from a typed 0; the spacings
// below fall back to 0 instead.
int TSelectBlogPicture::pictureHeight() const { return IntOr(edHeight, -1); }
int TSelectBlogPicture::pictureWidth() const { return IntOr(edWidth, -1); }
int TSelectBlogPicture::hSpace() const { return IntOr(edHSpace, 0); }
int TSelectBlogPicture::vSpace() const { return IntOr(edVSpace, 0); }

void TSelectBlogPicture::showStoredSize() {
  std::optional<PictureRow> row;
  if (std::optional<qint64> key = currentKey(); key && env_.records.blog.isOpen())
    row = ReadPictureRow(env_.records.blog, static_cast<int32_t>(*key));
  // Without a row both labels are emptied, so the last picture's size does not linger.
  lblStoredHeight->setText(row ? QString::number(row->height) : QString());
  lblStoredWidth->setText(row ? QString::number(row->width) : QString());
}

void TSelectBlogPicture::addRow() { RecordCommands(env_, this).addPicture(); }

// Tries the cheapest source first: the cached preview's size, then the stored bytes, then the
// record's own figures. The record counts only if both sides are above zero, so 640 x 0 gives (-1,
// -1), the sign that no size is known.
QSize MeasuredPictureSize(EditorEnv& env, const PictureRow& row) {
  // The preview knows it when it was shown; else one header is read.
  if (std::optional<ThumbnailCache::Entry> e =
          env.thumbnails().find(env.blogFile(), row.key, TSelectBlogPicture::kPreviewEdge);
      e && e->ownSize.isValid())
    return e->ownSize;
  const QSize measured =
      OrientedPictureSize(QByteArray::fromStdString(ReadPictureBytes(env.records.blog, row.key)));
  if (measured.isValid()) return measured;
  return row.width > 0 && row.height > 0 ? QSize(row.width, row.height) : QSize(-1, -1);
}

std::optional<PicturePick> PickPicture(EditorEnv& env, QWidget* parent) {
  TSelectBlogPicture picker(env, parent);
  env.runDialog(picker);
  if (picker.myResult() != DialogResult::Accepted || !picker.currentKey()) return std::nullopt;
  std::optional<PictureRow> row =
      ReadPictureRow(env.records.blog, static_cast<int32_t>(*picker.currentKey()));
  if (!row) return std::nullopt;
  // Three sizes travel side by side: stored is what the record says, height and width are what was
  // typed (-1 if nothing usable), and own is what was measured.
  PicturePick pick;
  pick.name = QString::fromStdString(row->name);
  pick.storedHeight = row->height;
  pick.storedWidth = row->width;
  pick.altText = picker.altText();
  pick.align = picker.align();
  pick.height = picker.pictureHeight();
  pick.width = picker.pictureWidth();
  pick.hSpace = picker.hSpace();
  pick.vSpace = picker.vSpace();
  const QSize own = MeasuredPictureSize(env, *row);
  pick.ownWidth = own.width();
  pick.ownHeight = own.height();
  return pick;
}

}  // namespace lark::desk
