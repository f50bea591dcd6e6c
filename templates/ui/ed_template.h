// The template packager window: binds its controls to the core's PackageEditor, asks
// its file questions with file dialogs, and runs the preview on the worker thread.
#pragma once
#include <QDialog>
#include <QString>
#include <QUrl>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/log.h"
#include "base/prompt.h"
#include "templates/package_editor.h"
#include "widgets/desk_context.h"

namespace lark {
class BlogDb;
}

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace lark::desk {

class JobRunner;
class TiledTitleBar;

class TTemplatePackagerForm : public QDialog, private lark::PackagerQuestions {
  Q_OBJECT
 public:
  // `desk` null: a context of its own (a window built alone, in a test).
  TTemplatePackagerForm(const std::filesystem::path& programFolder, lark::Prompt& prompt,
                        DeskContext* desk = nullptr, QWidget* parent = nullptr);
  ~TTemplatePackagerForm() override;

  // The windows of the system that tests replace. An empty answer is Cancel.
  std::function<QString(const QString& title, const QString& filter, const QString& start)>
      chooseOpenFile;
  std::function<QString(const QString& title, const QString& filter, const QString& start,
                        const QString& suggested, const QString& suffix)>
      chooseSaveFile;
  std::function<void(const QUrl& url)> openUrl;

  // The open blog, for "Preview with Blog"; null (the button disabled) when none is open.
  // The main window is held by this modal window meanwhile, so nothing else uses it.
  void setBlog(lark::BlogDb* blog);
  // Opens a package as "Open" does once it is chosen (the main window: the blog's).
  void openPackage(const std::filesystem::path& path);

  const lark::PackageEditor& editor() const { return editor_; }
  // True while the preview runs on the worker.
  bool previewRunning() const;

  // The controls, for the window's tests.
  TiledTitleBar* pnlTitle = nullptr;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton *btnNew = nullptr, *btnOpen = nullptr, *btnSave = nullptr, *btnSaveAs = nullptr,
              *btnPreview = nullptr, *btnPreviewWithBlog = nullptr;
  std::array<QPushButton*, 6> btnRecord{};   // records 1 to 6 at 0 to 5
  std::array<QPushButton*, 6> btnReset{};    // 1 to 4 for records 2 to 6; [0] unused
  std::array<QPushButton*, 6> btnClear{};
  QPushButton* btnDescription = nullptr;
  QPushButton* btnImagesAndFiles = nullptr;
  QPushButton* btnStyleSheet = nullptr;
  QComboBox* cbStyleSheet = nullptr;          // the package's attached .css files
  QPlainTextEdit* memStyleSheet = nullptr;
  QLabel* lblNoStyleSheet = nullptr;
  QStackedWidget* pages = nullptr;           // slices, description, files
  QTabWidget* tabSlices = nullptr;
  std::array<QPlainTextEdit*, 6> memSlice{};
  std::array<QComboBox*, 6> cbInsert{};
  std::array<QPushButton*, 6> btnInsert{};
  QLabel* lblRecord = nullptr;
  QPlainTextEdit* memDescription = nullptr;
  QListWidget* lbFiles = nullptr;
  QPushButton *btnAddFile = nullptr, *btnExtractFile = nullptr, *btnRemoveFile = nullptr;
  QLabel* lblStatus = nullptr;

 signals:
  void previewFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void buildWindow();
  QWidget* buildSlicesPage();
  QWidget* buildDescriptionPage();
  QWidget* buildFilesPage();
  QWidget* buildStyleSheetPage();
  // The sheet chosen in the list, as an index into the editor's files; -1: none.
  int shownSheet() const;
  void showStyleSheet();
  void applyGeometry();
  // Shows the model in the controls.
  void refresh();
  // Runs a command of the model with what the editors hold, then shows the result.
  void run(const std::function<void()>& command);
  void insertItem(int sliceNo);
  // The sample pages; withBlog adds the blog's own two pages and opens its home page.
  void preview(bool withBlog);

  // PackagerQuestions
  std::filesystem::path choosePackageToOpen(const std::filesystem::path& start) override;
  std::filesystem::path choosePackageToSave(const std::filesystem::path& start) override;
  std::filesystem::path chooseFileToAttach(const std::filesystem::path& start) override;
  std::filesystem::path chooseExtractTarget(const std::filesystem::path& start,
                                            const std::string& name) override;

  std::filesystem::path programFolder_;
  lark::Prompt& prompt_;
  DeskLink desk_;
  lark::PackageEditor editor_;
  lark::NullLog log_;
  JobRunner* jobs_ = nullptr;
  lark::BlogDb* blog_ = nullptr;
  bool refreshing_ = false;
  // Whether the sheet shown had CR LF line breaks, which it gets back when saved.
  bool sheetCrLf_ = false;
};

}  // namespace lark::desk
