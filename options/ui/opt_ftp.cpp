#include "options/ui/opt_ftp.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "options/option_lists.h"
#include "options/ui/opt_widgets.h"
#include "store/blog_db.h"

namespace lark::desk {

TOptFTPForm::TOptFTPForm(const OptionDialogEnv& env, QWidget* parent)
    : TOptionsFrame(tr("FTP Options"), tr("FTP Options"), "OptionsFTP", env, parent) {
  setObjectName("TOptFTPForm");
  QWidget* b = body();

  auto* top = new QFormLayout();
  top->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout()->addLayout(top);
  cbBlogPublishingLocation = MakeList(b, "cbBlogPublishingLocation",
                                      {"Publish using FTP", "Publish using File Copy"});
  top->addRow(tr("Publishing Location"), cbBlogPublishingLocation);

  QFormLayout* ftp = addSection(tr("FTP Options"));
  edFTPHost = MakeText(b, "edFTPHost");
  ftp->addRow(tr("FTP Host"), edFTPHost);
  edFTPPort = MakeText(b, "edFTPPort");
  ftp->addRow(tr("FTP Port (Usually 21)"), edFTPPort);
  edFTPDirectory = MakeText(b, "edFTPDirectory");
  ftp->addRow(tr("FTP Target Directory"), edFTPDirectory);
  edFTPUserid = MakeText(b, "edFTPUserid");
  ftp->addRow(tr("FTP Userid"), edFTPUserid);
  edFTPPassword = MakeText(b, "edFTPPassword");
  edFTPPassword->setEchoMode(QLineEdit::Password);
  ftp->addRow(tr("FTP Password"), edFTPPassword);
  cbPassiveMode = MakeCheck(b, "cbPassiveMode", tr("Use Passive Mode for Transfers"));
  ftp->addRow(tr("Passive Transfers"), cbPassiveMode);
  cbShowResponses = MakeCheck(b, "cbShowResponses", tr("Show FTP Commands and Responses"));
  ftp->addRow(tr("Show FTP Conversation"), cbShowResponses);

  QFormLayout* copy = addSection(tr("File Copy Options"));
  auto* row = new QHBoxLayout();
  btnSetFileDestination = new QPushButton(tr("Set Destination"), b);
  btnSetFileDestination->setObjectName("btnSetFileDestination");
  btnSetFileDestination->setAutoDefault(false);
  lblBlogFileCopyTargetDirectory = new TStoredLabel(b);
  lblBlogFileCopyTargetDirectory->setObjectName("lblBlogFileCopyTargetDirectory");
  lblBlogFileCopyTargetDirectory->setWordWrap(true);
  row->addWidget(btnSetFileDestination);
  row->addWidget(lblBlogFileCopyTargetDirectory, 1);
  copy->addRow(row);
  bodyLayout()->addStretch(1);

  connect(btnSetFileDestination, &QPushButton::clicked, this, &TOptFTPForm::setFileDestination);

  bind([this](const BlogOptionsRec& o) {
         cbBlogPublishingLocation->setCurrentIndex(PublishingLocationPosition(o.PublishingLocation));
       },
       [this](BlogOptionsRec& o) {
         o.PublishingLocation = StoredListPosition(cbBlogPublishingLocation);
       });
  bind(edFTPHost, &BlogOptionsRec::FtpSite);
  bind(edFTPPort, &BlogOptionsRec::FtpPort);
  bind(edFTPDirectory, &BlogOptionsRec::FtpTargetDirectory);
  bind(edFTPUserid, &BlogOptionsRec::FtpUserid);
  bind(edFTPPassword, &BlogOptionsRec::FtpPassword);
  bind(cbPassiveMode, &BlogOptionsRec::FtpPassiveMode, CheckRule::Positive);
  bind(cbShowResponses, &BlogOptionsRec::ShowFtpConversation, CheckRule::NonZero);
  bind(lblBlogFileCopyTargetDirectory, &BlogOptionsRec::FileCopyDestination);
}

void TOptFTPForm::setFileDestination() {
  QString start = QString::fromStdString(DestinationChooserStart(
      lblBlogFileCopyTargetDirectory->stored(), env().programFolder));
  QString caption = tr("File Copy Destination");
  QString chosen =
      env().chooseFolder
          ? env().chooseFolder(this, caption, start)
          : QFileDialog::getExistingDirectory(this, caption, start, QFileDialog::ShowDirsOnly);
  if (!chosen.isEmpty()) lblBlogFileCopyTargetDirectory->setText(chosen);
}

bool EditPublishingOptions(QWidget* parent, BlogOptionsRec& options,
                           const std::function<void()>& save, const OptionDialogEnv& env) {
  return RunOptionsDialog<TOptFTPForm>(parent, options, save, env);
}

bool EditPublishingOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env) {
  OptionDialogEnv withFolder = env;
  if (withFolder.programFolder.empty()) withFolder.programFolder = blog.programFolder();
  return EditPublishingOptions(parent, blog.options(), [&blog] { blog.SaveOptions(); },
                               withFolder);
}

}  // namespace lark::desk
