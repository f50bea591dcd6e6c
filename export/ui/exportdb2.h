// The export window: a closed blog file written as an Excel workbook or an XML document
// into a folder, under the base name fixed when the window opened. The export runs as a
// job on the worker thread; the window stays live and its Export button waits for it.
#pragma once
#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

#include "base/clock.h"
#include "base/prompt.h"
#include "export/export_blog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lark::desk {

class JobRunner;
class TiledTitleBar;

// What the window needs from the program.
struct ExportWindowEnv {
  JobRunner* jobs = nullptr;
  std::filesystem::path programFolder;
  const lark::Clock* clock = nullptr;
  // The folder chooser; an empty answer is Cancel.
  std::function<QString(QWidget* parent, const QString& caption, const QString& start)> chooseFolder;
  std::function<void(const QString& topic)> openHelpTopic;
  // Told where the file went and asked whether to open its folder; null: not asked.
  lark::Prompt* prompt = nullptr;
  // Opens a folder with the desktop's file manager.
  std::function<bool(const std::filesystem::path& folder)> openFolder;
};

class TExportBlogForm1 : public QDialog {
  Q_OBJECT
 public:
  TExportBlogForm1(const std::filesystem::path& blogFile, ExportWindowEnv env, QWidget* parent = nullptr);

  // The export the window's values describe now.
  lark::ExportRequest request() const;
  // Whether an export started here is still running.
  bool exporting() const { return exporting_; }
  // The file the last export wrote; empty before one ends.
  const std::filesystem::path& lastWritten() const { return lastWritten_; }

  QComboBox* fileType() const { return cbFileType_; }
  QLineEdit* exportFolder() const { return edExportDir_; }
  QLineEdit* baseName() const { return edFileName_; }
  QPushButton* exportButton() const { return btnExport_; }
  // Shown while an export runs: ends it between two rows, leaving no file behind.
  QPushButton* stopButton() const { return btnStop_; }
  TiledTitleBar* titleBar() const { return titleBar_; }
  // Where the last export wrote its file, in the window.
  QLabel* result() const { return lblResult_; }

 signals:
  void exportFinished(bool ok);

 protected:
  void reject() override;

 private:
  void chooseFolder();
  void runExport();
  void exportEnded(bool ok, const QString& stopped);

  ExportWindowEnv env_;
  std::filesystem::path blogFile_;
  std::string baseName_;
  bool exporting_ = false;
  std::filesystem::path lastWritten_;

  TiledTitleBar* titleBar_;
  QLineEdit* edBlogFile_;
  QComboBox* cbFileType_;
  QLineEdit* edExportDir_;
  QPushButton* btnDir_;
  QLineEdit* edFileName_;
  QPushButton* btnExport_;
  QPushButton* btnStop_;
  QPushButton* btnHelp_;
  QPushButton* btnClose_;
  QLabel* lblResult_;
};

}  // namespace lark::desk
