// The publishing options: where the site goes (FTP or a folder) and how to get there.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "base/prompt.h"
#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptFTPForm : public OptionsFrame {
  Q_OBJECT
 public:
  explicit TOptFTPForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  QComboBox* cbBlogPublishingLocation = nullptr;
  QComboBox* cbConnectionSecurity = nullptr;
  StoredLineEdit* edTrustedCertificate = nullptr;
  StoredLineEdit* edFTPHost = nullptr;
  StoredLineEdit* edFTPPort = nullptr;
  StoredLineEdit* edFTPDirectory = nullptr;
  StoredLineEdit* edFTPUserid = nullptr;
  StoredLineEdit* edFTPPassword = nullptr;
  QCheckBox* cbPassiveMode = nullptr;
  QCheckBox* cbShowResponses = nullptr;
  QSpinBox* seSimultaneousUploads = nullptr;
  QPushButton* btnSetFileDestination = nullptr;
  // The destination folder, typed or chosen. It keeps the name of the label it once was,
  // which help and older tests know.
  StoredLineEdit* lblBlogFileCopyTargetDirectory = nullptr;

 protected:
  // Host, user, password and target folder go into FTP command lines: a control
  // character in one of them is refused here, with the field to mend in focus.
  // A destination typed or chosen here must be an existing folder.
  bool acceptValues(const BlogOptionsRec& options) override;

 private:
  void setFileDestination();
  // Only the fields of the chosen way of publishing can be edited.
  void showLocation();
  std::string loadedDestination_;
  std::unique_ptr<Prompt> ownPrompt_;  // message boxes, when the caller gave no prompt
  Prompt* prompt_ = nullptr;
};

}  // namespace lark::desk
