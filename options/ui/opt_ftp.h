// The publishing options: where the site goes (FTP or a folder) and how to get there.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "options/ui/opt_frame.h"

namespace lark::desk {

class TOptFTPForm : public TOptionsFrame {
  Q_OBJECT
 public:
  explicit TOptFTPForm(const OptionDialogEnv& env = {}, QWidget* parent = nullptr);

  QComboBox* cbBlogPublishingLocation = nullptr;
  TStoredLineEdit* edFTPHost = nullptr;
  TStoredLineEdit* edFTPPort = nullptr;
  TStoredLineEdit* edFTPDirectory = nullptr;
  TStoredLineEdit* edFTPUserid = nullptr;
  TStoredLineEdit* edFTPPassword = nullptr;
  QCheckBox* cbPassiveMode = nullptr;
  QCheckBox* cbShowResponses = nullptr;
  QPushButton* btnSetFileDestination = nullptr;
  TStoredLabel* lblBlogFileCopyTargetDirectory = nullptr;

 private:
  void setFileDestination();
};

bool EditPublishingOptions(QWidget* parent, BlogOptionsRec& options,
                           const std::function<void()>& save, const OptionDialogEnv& env = {});
bool EditPublishingOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env = {});

}  // namespace lark::desk
