#include "options/ui/opt_ftp.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/desktop_prompt.h"
#include "options/option_lists.h"
#include "options/ui/opt_widgets.h"
#include "publish/ftp_values.h"
#include "store/blog_db.h"
#include "store/option_defs.h"

namespace lark::desk {

TOptFTPForm::TOptFTPForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("FTP Options"), tr("FTP Options"), "OptionsFTP", env, parent) {
  setObjectName("TOptFTPForm");
  if (env.prompt) {
    prompt_ = env.prompt;
  } else {
    ownPrompt_ = std::make_unique<DesktopPrompt>(this);
    prompt_ = ownPrompt_.get();
  }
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
  lblBlogFileCopyTargetDirectory = new StoredLabel(b);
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
  // A stored password that this account cannot open is shown as an empty field that
  // says so; it is kept unless the person types in the field.
  bind(
      [this](const BlogOptionsRec& o) {
        edFTPPassword->setStored(o.FtpPassword);
        edFTPPassword->setPlaceholderText(
            o.FtpPasswordUnreadable.empty()
                ? QString()
                : tr("stored password cannot be read on this account - type it again"));
      },
      [this](BlogOptionsRec& o) {
        o.FtpPassword = edFTPPassword->stored();
        if (edFTPPassword->isModified()) o.FtpPasswordUnreadable.clear();
      });
  bind(cbPassiveMode, &BlogOptionsRec::FtpPassiveMode, CheckRule::Positive);
  bind(cbShowResponses, &BlogOptionsRec::ShowFtpConversation, CheckRule::NonZero);
  bind(lblBlogFileCopyTargetDirectory, &BlogOptionsRec::FileCopyDestination);
}

bool TOptFTPForm::acceptValues(const BlogOptionsRec& options) {
  const std::pair<int, StoredLineEdit*> fields[] = {
      {501, edFTPHost}, {504, edFTPUserid}, {505, edFTPPassword}, {503, edFTPDirectory}};
  for (const auto& [key, edit] : fields) {
    std::string refusal = FtpValueRefusal(key, options.*FindOptionDef(key)->text);
    if (refusal.empty()) continue;
    prompt_->error(refusal);
    edit->setFocus();
    return false;
  }
  return true;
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
