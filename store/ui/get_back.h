// The "Backup Blog" dialog: where the copies go and how many are kept. It edits a copy
// of the blog's options; "Continue" hands the copy back, "Cancel" nothing.
#pragma once
#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

#include "store/backup_questions.h"
#include "store/blog_options_rec.h"
#include "widgets/dialog_result.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lark::desk {

class DeskContext;
class TiledTitleBar;

// What the dialog needs from the program around it; tests replace the chooser and the
// help so that nothing modal opens unanswered.
struct BackupDialogEnv {
  DeskContext* desk = nullptr;  // the title bar's background and the help viewer
  std::function<void(const QString& topic)> openHelpTopic;  // unset: the context's help
  std::filesystem::path programFolder;
  // Folder chooser: caption and start folder; an empty text when cancelled. Unset: the
  // system's chooser, which can make a new folder.
  std::function<QString(QWidget* parent, const QString& caption, const QString& start)> chooseFolder;
};

class TBackupBlogForm : public QDialog {
  Q_OBJECT
 public:
  explicit TBackupBlogForm(BackupDialogEnv env, QWidget* parent = nullptr);

  // Shows the location and selects the number (above 25 counts as 25; below 1 leaves
  // the list without a selection).
  void setOptionsRec(const BlogOptionsRec& options);
  // The copy with the text as location and the selected number (0 when none).
  const BlogOptionsRec& optionsRec() const { return options_; }
  DialogResult dialogResult() const { return result() == QDialog::Accepted ? DialogResult::Accepted : DialogResult::Cancelled; }

  void chooseDirectory();

  TiledTitleBar* titleBar = nullptr;
  QLineEdit* edBackupLocation = nullptr;
  QPushButton* btnGetDirectory = nullptr;
  QComboBox* cbbackupCycles = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void save();

  BackupDialogEnv env_;
  BlogOptionsRec options_;
};

// Answers the core's backup question with the dialog. Asked from a job's worker
// thread, the dialog runs on the window thread while the job waits.
class DesktopBackupQuestions final : public BackupQuestions {
 public:
  DesktopBackupQuestions(QWidget* parent, BackupDialogEnv env);
  // How the dialog is run; default exec(). Tests answer it without a modal loop.
  std::function<void(TBackupBlogForm& form)> runDialog;
  bool editBackup(BlogOptionsRec& options) override;

 private:
  QWidget* parent_;
  BackupDialogEnv env_;
};

}  // namespace lark::desk
