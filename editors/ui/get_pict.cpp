#include "editors/ui/get_pict.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "editors/ui/editor_env.h"
#include "editors/ui/record_commands.h"
#include "editors/ui/tagimage.h"
#include "store/blog_db.h"
#include "store/stored_files.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {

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

  connect(&env.tables.selection(BlogTable::Pictures), &TableSelection::currentChanged, this,
          [this] { showStoredSize(); });
  showStoredSize();
  resize(600, 520);
  GiveMnemonics(this);
}

QString TSelectBlogPicture::altText() const { return edAltText->text(); }
int TSelectBlogPicture::align() const { return std::max(0, rgAlign->checkedId()); }
int TSelectBlogPicture::pictureHeight() const { return IntOr(edHeight, -1); }
int TSelectBlogPicture::pictureWidth() const { return IntOr(edWidth, -1); }
int TSelectBlogPicture::hSpace() const { return IntOr(edHSpace, 0); }
int TSelectBlogPicture::vSpace() const { return IntOr(edVSpace, 0); }

void TSelectBlogPicture::showStoredSize() {
  std::optional<PictureRow> row;
  if (std::optional<qint64> key = currentKey(); key && env_.records.blog.isOpen())
    row = ReadPictureRow(env_.records.blog, static_cast<int32_t>(*key));
  lblStoredHeight->setText(row ? QString::number(row->height) : QString());
  lblStoredWidth->setText(row ? QString::number(row->width) : QString());
}

void TSelectBlogPicture::addRow() { RecordCommands(env_, this).addPicture(); }

std::optional<PicturePick> PickPicture(EditorEnv& env, QWidget* parent) {
  TSelectBlogPicture picker(env, parent);
  env.runDialog(picker);
  if (picker.myResult() != DialogResult::Accepted || !picker.currentKey()) return std::nullopt;
  std::optional<PictureRow> row =
      ReadPictureRow(env.records.blog, static_cast<int32_t>(*picker.currentKey()));
  if (!row) return std::nullopt;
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
  return pick;
}

}  // namespace lark::desk
