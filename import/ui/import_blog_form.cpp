/*
 * Builds the import dialog and turns its fields into an ImportRequest. The chosen kind of source
 * decides which fields are enabled, and the Import button follows whether a source has been
 * entered. Import and Cancel merely close the dialog with a result; the work itself is started
 * elsewhere from what request() returns. The file and folder pickers are passed in as functions,
 * so the form does not depend on a particular picker.
 */
#include "import/ui/import_blog_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/qt_text.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TImportBlogForm::TImportBlogForm(Choosers choosers, QWidget* parent)
    : QDialog(parent), choosers_(std::move(choosers)) {
  setWindowTitle("Import into this Blog");
  setObjectName("TImportBlogForm");
  cbKind_ = new QComboBox(this);
  cbKind_->setObjectName("cbKind");
  // The format travels as item data, so items can be reordered or renamed without touching the
  // code that reads them.
  cbKind_->addItem("WordPress Export File (WXR)", static_cast<int>(lark::ImportFormat::Wxr));
  cbKind_->addItem("RSS or Atom Feed File", static_cast<int>(lark::ImportFormat::Feed));
  cbKind_->addItem("Folder of Markdown Files (Hugo, Jekyll)", static_cast<int>(lark::ImportFormat::Markdown));
  edSource_ = new QLineEdit(this);
  edSource_->setObjectName("edSource");
  btnSource_ = new QPushButton("...", this);
  btnSource_->setObjectName("btnSource");
  edMedia_ = new QLineEdit(this);
  edMedia_->setObjectName("edMedia");
  btnMedia_ = new QPushButton("...", this);
  btnMedia_->setObjectName("btnMedia");
  chkDrafts_ = new QCheckBox("Import drafts and private entries too", this);
  chkDrafts_->setObjectName("chkDrafts");
  btnImport_ = new QPushButton("Import", this);
  btnImport_->setObjectName("btnImport");
  btnImport_->setDefault(true);
  auto* btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");

  auto row = [this](QLineEdit* edit, QPushButton* button) {
    auto* r = new QHBoxLayout;
    // The edit takes the spare width; the button keeps its own size.
    r->addWidget(edit, 1);
    r->addWidget(button);
    return r;
  };
  auto* form = new QFormLayout;
  form->addRow("Import from:", cbKind_);
  form->addRow("File or folder:", row(edSource_, btnSource_));
  form->addRow("Copy of the uploads folder:", row(edMedia_, btnMedia_));
  form->addRow(QString(), chkDrafts_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnImport_);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel("Entries imported before from the same source are passed over.", this));
  layout->addLayout(buttons);

  // Connected after the list is filled, because adding the first item already changes the current
  // index. The direct kindChanged call below then sets the first state, once the widgets it
  // touches exist.
  connect(cbKind_, &QComboBox::currentIndexChanged, this, &TImportBlogForm::kindChanged);
  connect(btnSource_, &QPushButton::clicked, this, &TImportBlogForm::chooseSource);
  connect(btnMedia_, &QPushButton::clicked, this, &TImportBlogForm::chooseMedia);
  connect(edSource_, &QLineEdit::textChanged, this, &TImportBlogForm::updateImportButton);
  connect(btnImport_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  kindChanged();
  GiveMnemonics(this);
}

lark::ImportRequest TImportBlogForm::request() const {
  lark::ImportRequest r;
  r.format = static_cast<lark::ImportFormat>(cbKind_->currentData().toInt());
  r.source = QToPath(edSource_->text().trimmed());
  // A disabled field keeps its text, so a folder entered for WordPress must be ignored here after
  // a switch to another kind. The drafts box below is treated alike for feeds.
  if (r.format == lark::ImportFormat::Wxr && !edMedia_->text().trimmed().isEmpty())
    r.mediaFolder = QToPath(edMedia_->text().trimmed());
  r.includeDrafts = r.format != lark::ImportFormat::Feed && chkDrafts_->isChecked();
  return r;
}

void TImportBlogForm::kindChanged() {
  const auto format = static_cast<lark::ImportFormat>(cbKind_->currentData().toInt());
  edMedia_->setEnabled(format == lark::ImportFormat::Wxr);
  btnMedia_->setEnabled(format == lark::ImportFormat::Wxr);
  chkDrafts_->setEnabled(format != lark::ImportFormat::Feed);
  updateImportButton();
}

void TImportBlogForm::chooseSource() {
  const auto format = static_cast<lark::ImportFormat>(cbKind_->currentData().toInt());
  QString chosen;
  if (format == lark::ImportFormat::Markdown) {
    // A chooser that was not supplied leaves chosen empty, which has the same effect as Cancel.
    if (choosers_.folder) chosen = choosers_.folder("Please choose the Folder of Markdown Files", edSource_->text());
  } else if (choosers_.file) {
    chosen = choosers_.file(format == lark::ImportFormat::Wxr ? "Please choose a WordPress Export File"
                                                              : "Please choose a Feed File",
                            "XML File (*.xml);;All Files (*)");
  }
  // Setting the text fires textChanged, which updates the Import button.
  if (!chosen.isEmpty()) edSource_->setText(chosen);
}

void TImportBlogForm::chooseMedia() {
  if (!choosers_.folder) return;
  const QString chosen = choosers_.folder("Please choose the Copy of the Uploads Folder", edMedia_->text());
  if (!chosen.isEmpty()) edMedia_->setText(chosen);
}

// Asks just for text that is not blank; whether the path can be read is found out by the import
// itself.
void TImportBlogForm::updateImportButton() { btnImport_->setEnabled(!edSource_->text().trimmed().isEmpty()); }

}  // namespace lark::desk
