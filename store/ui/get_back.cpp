#include "store/ui/get_back.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "store/backup.h"
#include "widgets/desk_context.h"
#include "widgets/gui_thread.h"
#include "widgets/qt_text.h"
#include "widgets/text_fit.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TBackupBlogForm::TBackupBlogForm(BackupDialogEnv env, QWidget* parent)
    : QDialog(parent), env_(std::move(env)) {
  setObjectName("BackupBlogForm");
  setWindowTitle(tr("Backup Blog"));
  setModal(true);
  resize(520, 190);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  titleBar = new TiledTitleBar(tr("Backup"), this);
  if (env_.desk) titleBar->followBackground(*env_.desk);
  btnHelp = titleBar->addButton(tr("Help"), "btnHelp");
  btnCancel = titleBar->addButton(tr("Cancel"), "btnCancel");
  btnSave = titleBar->addButton(tr("Continue"), "btnSave");
  for (QPushButton* b : {btnHelp, btnCancel, btnSave}) b->setAutoDefault(false);
  outer->addWidget(titleBar);

  auto* form = new QFormLayout();
  form->setContentsMargins(12, 12, 12, 12);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  edBackupLocation = new QLineEdit(this);
  edBackupLocation->setObjectName("edBackupLocation");
  btnGetDirectory = new CompactButton("...", this);
  btnGetDirectory->setObjectName("btnGetDirectory");
  btnGetDirectory->setAutoDefault(false);
  auto* location = new QHBoxLayout();
  location->addWidget(edBackupLocation, 1);
  location->addWidget(btnGetDirectory);
  form->addRow(tr("Backup Location"), location);
  cbbackupCycles = new QComboBox(this);
  cbbackupCycles->setObjectName("cbbackupCycles");
  for (int n = 1; n <= kMostBackupsToKeep; ++n) cbbackupCycles->addItem(QString::number(n), n);
  form->addRow(tr("Number of Backups to keep"), cbbackupCycles);
  outer->addLayout(form);
  outer->addStretch(1);

  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (env_.openHelpTopic) env_.openHelpTopic("BlogsBackup");
    else if (env_.desk) env_.desk->openHelpTopic("BlogsBackup", this);
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSave, &QPushButton::clicked, this, &TBackupBlogForm::save);
  connect(btnGetDirectory, &QPushButton::clicked, this, &TBackupBlogForm::chooseDirectory);
  GiveMnemonics(this);
}

void TBackupBlogForm::setOptionsRec(const BlogOptionsRec& options) {
  options_ = options;
  edBackupLocation->setText(ToQ(options.BackupLocation));
  const int keep = std::min(options.BackupsToKeep, kMostBackupsToKeep);
  // With a limit of 25, a stored 40 becomes 25 and selects index 24, while 0 gives -1, which
  // clears the selection.
  cbbackupCycles->setCurrentIndex(keep >= 1 ? keep - 1 : -1);
}

void TBackupBlogForm::chooseDirectory() {
  const QString typed = edBackupLocation->text();
  // A typed folder that is empty or does not exist would be a useless start, so the chooser then
  // opens in the program folder.
  const QString start = !typed.isEmpty() && QDir(typed).exists() ? typed : PathToQ(env_.programFolder);
  const QString caption = tr("Backup Location");
  const QString chosen = env_.chooseFolder
                             ? env_.chooseFolder(this, caption, start)
                             : QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
  // An empty result means the chooser was cancelled, and the typed text stays.
  if (!chosen.isEmpty()) edBackupLocation->setText(QDir::toNativeSeparators(chosen));
}

void TBackupBlogForm::save() {
  options_.BackupLocation = FromQ(edBackupLocation->text());
  options_.BackupsToKeep = cbbackupCycles->currentIndex() >= 0 ? cbbackupCycles->currentData().toInt() : 0;
  accept();
}

DesktopBackupQuestions::DesktopBackupQuestions(QWidget* parent, BackupDialogEnv env)
    : parent_(parent), env_(std::move(env)) {}

bool DesktopBackupQuestions::editBackup(BlogOptionsRec& options) {
  bool saved = false;
  // The wait is what lets the lambda use the caller's locals by reference.
  RunOnGuiThreadAndWait([&] {
    TBackupBlogForm form(env_, parent_);
    form.setOptionsRec(options);
    if (runDialog) runDialog(form);
    else form.exec();
    // Leaving here keeps the caller's record untouched and saved false.
    if (form.dialogResult() != DialogResult::Accepted) return;
    options = form.optionsRec();
    saved = true;
  });
  return saved;
}

}  // namespace lark::desk
