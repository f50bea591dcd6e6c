/*
 * Builds the dialog that edits where and how the blog is published, and checks the values before
 * they are handed out. The constructor declares most fields as rows of the frame and adds the file
 * copy controls by hand, with a binding of their own. The chosen location decides in showLocation
 * which controls are enabled, and acceptValues relies on that state to skip fields the person
 * cannot reach. The first refused value shows a message, moves the focus to its field and keeps
 * the dialog open.
 */
#include "options/ui/opt_ftp.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/text.h"
#include "widgets/desktop_prompt.h"
#include "widgets/folder_chooser.h"
#include "options/option_lists.h"
#include "publish/ftp_values.h"
#include "store/option_defs.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TOptFTPForm::TOptFTPForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("FTP Options"), tr("FTP Options"), "OptionsFTP", env, parent) {
  setObjectName("TOptFTPForm");
  // prompt_ owns nothing: a prompt passed in by the caller has to outlive the dialog, while the
  // fallback is held by ownPrompt_ and goes with the form.
  if (env.prompt) {
    prompt_ = env.prompt;
  } else {
    ownPrompt_ = std::make_unique<DesktopPrompt>(this);
    prompt_ = ownPrompt_.get();
  }
  QWidget* b = body();
  using O = BlogOptionsRec;
  // The rows fill the control members, so the code below may use those pointers only after this
  // call. The password lambdas can name edFTPPassword because they run later, when the form is
  // filled or saved.
  addRows({
      ListRow(tr("Publishing Location"), "cbBlogPublishingLocation", &O::PublishingLocation,
              {"Publish using FTP", "Publish using File Copy"}, &cbBlogPublishingLocation)
          .positions(PublishingLocationPosition, nullptr),

      SectionRow(tr("FTP Options")),
      ListRow(tr("Connection Security"), "cbConnectionSecurity", &O::ConnectionSecurity,
              {"FTP (unencrypted)", "FTP with TLS (explicit)", "SFTP", "SSH with rsync"}, &cbConnectionSecurity),
      TextRow(tr("FTP Host"), "edFTPHost", &O::FtpSite, &edFTPHost),
      TextRow(tr("FTP Port (Usually 21)"), "edFTPPort", &O::FtpPort, &edFTPPort),
      TextRow(tr("FTP Target Directory"), "edFTPDirectory", &O::FtpTargetDirectory,
              &edFTPDirectory),
      TextRow(tr("FTP Userid"), "edFTPUserid", &O::FtpUserid, &edFTPUserid),
      // A stored password that this account cannot open is shown as an empty field that
      // says so; it is kept unless the person types in the field.
      TextRow(tr("FTP Password"), "edFTPPassword", &O::FtpPassword, &edFTPPassword)
          .password()
          .bound(
              [this](const BlogOptionsRec& o) {
                edFTPPassword->setStored(o.FtpPassword);
                edFTPPassword->setPlaceholderText(
                    o.FtpPasswordUnreadable.empty()
                        ? QString()
                        : tr("stored password cannot be read on this account - type it "
                             "again"));
              },
              [this](BlogOptionsRec& o) {
                o.FtpPassword = edFTPPassword->stored();
                // The text alone cannot decide this, since an untouched field is also empty when
                // the password was unreadable. The flag turns true on typing, not on text set by
                // code, so an unopened password survives a Save without edits.
                if (edFTPPassword->isModified()) o.FtpPasswordUnreadable.clear();
              }),
      CheckRow(tr("Passive Transfers"), "cbPassiveMode", &O::FtpPassiveMode,
               tr("Use Passive Mode for Transfers"), &cbPassiveMode, CheckRule::Positive),
      CheckRow(tr("Show FTP Conversation"), "cbShowResponses", &O::ShowFtpConversation,
               tr("Show FTP Commands and Responses"), &cbShowResponses, CheckRule::NonZero),
      SpinRow(tr("Simultaneous Uploads"), "seSimultaneousUploads", &O::SimultaneousUploads,
              kAutomaticSimultaneousUploads, kMostSimultaneousUploads, &seSimultaneousUploads),
      // For FTP with TLS: a server whose certificate no authority signed.
      TextRow(tr("Trusted Certificate File"), "edTrustedCertificate", &O::TrustedCertificateFile,
              &edTrustedCertificate),
  });

  // The lowest value of the box is the run's own choice (publish/connection_count.h).
  seSimultaneousUploads->setSpecialValueText(tr("automatic"));

  QFormLayout* copy = addSection(tr("File Copy Options"));
  auto* row = new QHBoxLayout();
  btnSetFileDestination = new QPushButton(tr("Set Destination"), b);
  btnSetFileDestination->setObjectName("btnSetFileDestination");
  // Push buttons in a dialog are auto-default otherwise, and Enter in a field could open the
  // folder chooser.
  btnSetFileDestination->setAutoDefault(false);
  lblBlogFileCopyTargetDirectory = new StoredLineEdit(b);
  lblBlogFileCopyTargetDirectory->setObjectName("lblBlogFileCopyTargetDirectory");
  lblBlogFileCopyTargetDirectory->setAccessibleName(tr("File Copy Destination"));
  row->addWidget(btnSetFileDestination);
  row->addWidget(lblBlogFileCopyTargetDirectory, 1);
  copy->addRow(row);
  bodyLayout()->addStretch(1);

  connect(btnSetFileDestination, &QPushButton::clicked, this, &TOptFTPForm::setFileDestination);
  bind(
      [this](const BlogOptionsRec& o) {
        loadedDestination_ = o.FileCopyDestination;
        lblBlogFileCopyTargetDirectory->setStored(o.FileCopyDestination);
        // Setting a list to the position it already has emits no signal, so the enabled state is
        // refreshed here as well.
        showLocation();
      },
      [this](BlogOptionsRec& o) { o.FileCopyDestination = lblBlogFileCopyTargetDirectory->stored(); });
  connect(cbBlogPublishingLocation, &QComboBox::currentIndexChanged, this,
          &TOptFTPForm::showLocation);
  showLocation();
  GiveMnemonics(this);
}

void TOptFTPForm::showLocation() {
  // Position 0, or no selection (-1), counts as FTP: the ten controls below are enabled and the
  // two file copy ones disabled. Position 1 does the reverse.
  const bool fileCopy = cbBlogPublishingLocation->currentIndex() == 1;
  for (QWidget* ftp : std::initializer_list<QWidget*>{edFTPHost, edFTPPort, edFTPDirectory,
                                                      edFTPUserid, edFTPPassword, cbPassiveMode,
                                                      cbShowResponses, seSimultaneousUploads,
                                                      cbConnectionSecurity, edTrustedCertificate})
    ftp->setEnabled(!fileCopy);
  btnSetFileDestination->setEnabled(fileCopy);
  lblBlogFileCopyTargetDirectory->setEnabled(fileCopy);
}

bool TOptFTPForm::acceptValues(const BlogOptionsRec& options) {
  const std::pair<int, StoredLineEdit*> fields[] = {
      {501, edFTPHost}, {504, edFTPUserid}, {505, edFTPPassword}, {503, edFTPDirectory}};
  // With File Copy chosen the FTP fields cannot be edited, so they cannot be mended
  // either; an FTP run checks them again before it sends anything.
  for (const auto& [key, edit] : fields) {
    if (!edit->isEnabled()) continue;
    // The option definition supplies the pointer to the text member, so each key in the table must
    // belong to an option with a text field. An empty refusal means the value is accepted.
    std::string refusal = FtpValueRefusal(key, options.*FindOptionDef(key)->text);
    if (refusal.empty()) continue;
    prompt_->error(refusal);
    edit->setFocus();
    return false;
  }
  // A certificate file typed now must be there to be read; the run would stop at the
  // log-on otherwise, far from this field.
  const std::string certificate = Trim(options.TrustedCertificateFile);
  if (edTrustedCertificate->isEnabled() && edTrustedCertificate->isModified() &&
      !certificate.empty()) {
    std::error_code ec;
    // With ec the call returns false on trouble instead of throwing, so a path that cannot be
    // examined is refused like a missing one.
    if (!std::filesystem::is_regular_file(certificate, ec)) {
      prompt_->error("The Trusted Certificate File \"" + certificate +
                     "\" is not an existing file. Name the PEM file of the server's "
                     "certificate, or leave the field empty to trust the system's store only.");
      edTrustedCertificate->setFocus();
      return false;
    }
  }
  // A destination kept from before is left to the publishing run, which creates what is
  // missing; one typed or chosen now is checked while the person can still mend it.
  const std::string destination = Trim(options.FileCopyDestination);
  // Compared with the loaded value because setFileDestination uses setText, which resets the
  // modified flag. Both sides are trimmed, so "/srv/blog " loaded and "/srv/blog" now count as
  // unchanged.
  if (!destination.empty() && destination != Trim(loadedDestination_)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(destination, ec)) {
      prompt_->error("The File Copy Destination \"" + destination +
                     "\" is not an existing folder. Choose a folder with \"Set Destination\" "
                     "or type the path of one that exists.");
      lblBlogFileCopyTargetDirectory->setFocus();
      return false;
    }
  }
  return true;
}

void TOptFTPForm::setFileDestination() {
  QString start = QString::fromStdString(DestinationChooserStart(
      lblBlogFileCopyTargetDirectory->stored(), env().programFolder));
  QString caption = tr("File Copy Destination");
  QString chosen = env().chooseFolder ? env().chooseFolder(this, caption, start)
                                      : ChooseFolder(this, caption, start);
  // setText leaves the value remembered by setStored alone, so stored() sees a different text and
  // returns the chosen folder. A cancelled chooser leaves the field as it was.
  if (!chosen.isEmpty()) lblBlogFileCopyTargetDirectory->setText(chosen);
}

}  // namespace lark::desk
