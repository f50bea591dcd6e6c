// The main window: the side bar and its six pages, every command of the program, the
// publish log, and the program's run from the settings file read at start to the
// settings file written at close. It owns the open blog and its tables; every other
// window reaches the blog through it.
#pragma once
#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/job_context.h"
#include "widgets/blog_tables.h"
#include "widgets/desk_context.h"
#include "widgets/font_description.h"
#include "widgets/program_settings.h"
#include "generator/page_plan.h"
#include "publish/ui/auto_publish.h"

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

namespace lark {
class BlogDb;
class PreviewServer;
class Log;
class Prompt;
struct RecordContext;
}  // namespace lark

namespace lark::desk {

class RecentBlogsView;

class DesktopPrompt;
struct EditorEnv;
struct OptionDialogEnv;
class RecordCommands;
class JobRunner;
class JobProgress;
class PublishLog;
class TBackupBlogForm;
class TImportBlogForm;
class TiledTitleBar;
class TsplashForm;

// What Compact Blog and Repair Blog say they will do before they start.
std::string CompactQuestion(const std::filesystem::path& blog);
std::string RepairQuestion(const std::filesystem::path& blog);

class TtheMainForm : public QMainWindow {
  Q_OBJECT
 public:
  struct Setup {
    std::filesystem::path programFolder;
    // Who answers the questions; null means message boxes. Tests give a scripted one.
    lark::Prompt* prompt = nullptr;
    bool showSplash = true;
  };
  explicit TtheMainForm(Setup setup, QWidget* parent = nullptr);
  ~TtheMainForm() override;

  // The six pages of the side bar.
  enum Page { kPageBlogs = 0, kPageEntries, kPagePictures, kPageFiles, kPageOptions, kPagePublish };

  // One command of the window: its button, where the button sits, when it can be used
  // and what it does. The window is built and its buttons enabled from the table of
  // them alone, so a command is named in one place.
  enum class Place { SideBar, TopBar, Page };
  enum class EnabledWhen { BlogOpen, NoBlog, Always, PagesGenerated };
  struct Command {
    const char* name;     // the button's object name
    const char* caption;
    const char* glyph;    // icon ":/desktop/glyph_<glyph>.png"; empty: none
    Place place;
    int page;             // Place::Page: the page holding the button; SideBar: the page it shows, or -1
    EnabledWhen enabledWhen;
    // A running job disables it: everything that changes the open blog, reads it
    // through the connection the job holds, or would end the program under the job.
    bool lockedWhileBusy;
    bool gapBefore;       // a space above it in its column
    void (*action)(TtheMainForm& window, const Command& command);
  };
  static std::span<const Command> commands();
  // Whether a command can be used now.
  bool commandEnabled(const Command& command) const;

  // Windows of the operating system that tests replace: file dialogs (an empty answer
  // is Cancel), the font dialog, and the shell's "open" for files and addresses.
  std::function<QString(const QString& title, const QString& filter)> chooseOpenFile;
  std::function<QString(const QString& title, const QString& filter, const QString& suffix)>
      chooseSaveFile;
  std::function<bool(QFont& font, QWidget* parent)> chooseFont;
  std::function<bool(const QUrl& url)> openUrl;
  // The folder chooser of the option dialogs; null: the system's dialog.
  std::function<QString(const QString& title, const QString& start)> chooseFolder;
  // Runs the backup dialog; null: exec(). Tests answer it without a modal loop.
  std::function<void(TBackupBlogForm& form)> runBackupDialog;
  // Runs the import window and says whether the person chose "Import"; null: exec().
  std::function<bool(TImportBlogForm& form)> runImportDialog;

  // Shows the window as the settings file asks (maximised or not).
  void showAsSettled();
  // At start: opens the blog opened last when "Larkpage Options" says so and its
  // file is still there. Returns whether a blog was opened.
  bool reopenLastBlog();
  // The width at which every column of the entry list shows beside the buttons.
  int widthForEntryColumns() const;

  bool blogOpen() const;
  bool busy() const;
  bool pagesGenerated() const { return generated_; }
  int currentPage() const;
  lark::BlogDb& blog() { return *blog_; }
  BlogTables& tables() { return *tables_; }
  JobRunner& jobs() { return *jobs_; }
  lark::Log& publishLog();
  lark::Prompt& prompt() { return *prompt_; }
  const lark::Clock& clock() const { return clock_; }
  const std::filesystem::path& programFolder() const { return programFolder_; }
  const ProgramSettings& settings() const { return desk_->settings(); }
  // What every window of the program shares: settings, look, help, status window.
  DeskContext& desk() { return *desk_; }
  QTextEdit* memPublish() const { return memPublish_; }
  RecentBlogsView* recentBlogs() const { return recentBlogs_; }
  // The status area's bar and line for generation and publishing.
  JobProgress* jobProgress() const { return jobProgress_; }
  QMenu* topBarMenu() const { return topBarMenu_; }
  // What the entry editor, the pickers and the category list work with.
  EditorEnv& editorEnv() { return *editorEnv_; }
  TiledTitleBar* topBar() const { return topBar_; }
  TsplashForm* splash() const { return splash_; }

  // The commands, one per button; each is what its button does.
  void showPage(int page);
  // The command buttons carry a style sheet of their own, which keeps them from taking
  // the window's font by themselves: they are given it, the shown page's in bold.
  void fontCommandButtons();
  void openBlog();
  bool openBlogFile(const std::filesystem::path& path);
  void newBlog();
  bool createBlogFile(const std::filesystem::path& path);
  void closeBlog();
  void sideCloseBlog();
  void generatePages();
  void previewPages();
  // "Preview" of the entry editor: the entry's page as typed, on the worker thread.
  void previewEntry(const lark::BlogRec& entry);
  // The same again while the person types, only when no job is under way and saying
  // nothing otherwise.
  void refreshEntryPreview(const lark::BlogRec& entry);
  // Shows a page of the output folder through the preview server: opens it in the
  // browser, or sends the page already open there to it. False when no browser started.
  bool showInPreview(const std::filesystem::path& page);
  lark::PreviewServer* previewServer() const { return preview_.get(); }
  void publishToWeb(int limit);
  // While the open blog is scheduled ("Publish scheduled entries automatically"), every
  // minute: looks for what is due and, when something is, generates and publishes it
  // as a job. False when nothing was started (nothing due, no blog, a job running).
  bool publishDueIfAny();
  AutoPublishPanel* autoPublishPanel() const { return autoPublish_; }
  // What "Publish to Web" would send and delete, written into the publish log.
  void publishPreview();
  // "Check Server": the target folder on the server against the page table.
  void checkServer();
  void markAllAsNew();
  void markAllAsPublished();
  void backupBlog();
  void compactBlog();
  void repairBlog();
  void viewPicture();
  void exportBlog();
  // "Import": another program's blog brought into the open one, as a job; the report
  // goes to the publish log and into a box at the end.
  void importBlog();
  void optionRowActivated();
  void openOptionDialog(OptionDialog dialog);
  void showExtraOptions();
  void openTemplateEditor();
  // The template packager on a package file given to the program (a double-click).
  void openPackageFile(const std::filesystem::path& package);
  void showProgramInformation();
  void changeBackground(int index);
  void changeFormFont();
  void changeListFont();

  // The display fonts of the settings, laid over the designed fonts again.
  void applyFonts();
  // The font the lists and the publish log show now.
  DisplayFont listFont() const { return listFont_; }
  DisplayFont formFont() const { return formFont_; }

  // Runs a long job on the worker; the tables are frozen meanwhile and read again
  // afterwards. Returns false when another job is running. Stop is offered only for a
  // job that stops at a point where nothing is lost (it looks at JobContext::cancel).
  enum class Stop { NotOffered, Offered };
  bool runJob(const QString& name, std::function<void(lark::JobContext&)> job,
              std::function<void(bool ok)> done = {}, Stop stop = Stop::NotOffered);

  // Brings the window to the front, restoring it when minimised (a second copy asked).
  void bringToFront();

 signals:
  void blogStateChanged(bool open);
  // An entry's preview ended: its page was handed to the browser or the reason shown.
  void entryPreviewFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void focusPageList();
  void buildWindow();
  QWidget* buildSideBar();
  QWidget* buildPage(int page, QWidget* content);
  QPushButton* makeButton(const Command& command, QWidget* parent = nullptr);
  QTableView* makeList(const QString& name, BlogListModel* model, TableSelection& selection);
  void updateCommandStates();
  void enterBlogOpen();
  // The "All my Blogs" list follows the settings' list of blogs opened lately.
  void showRecentBlogs();
  void openRecentBlog(const QString& path);
  void enterNoBlog();
  void openHelpTopic(const QString& topic);
  // The keys that reach a command from anywhere in the window.
  void installShortcuts();
  // Runs a command's action as its button would, when the button can be used now.
  void runCommandIfEnabled(const char* name);
  // The entry, category, picture and file commands, on the open blog when no job runs.
  void runRecordCommand(const std::function<void(RecordCommands&)>& command);
  OptionDialogEnv optionDialogEnv();
  void applySettingsGeometry();
  // At the end: the settings file with the window's place, once.
  void writeSettings();
  // Any time before: the same file, written again.
  void storeSettings();
  void jobStarted();
  // After backup or compaction: the reopened blog shown from its first rows.
  void afterMaintenance();
  void jobFinished();

  std::filesystem::path programFolder_;
  lark::SystemClock clock_;
  std::unique_ptr<DeskContext> desk_;
  std::unique_ptr<lark::BlogDb> blog_;
  BlogTables* tables_ = nullptr;
  std::unique_ptr<DesktopPrompt> ownPrompt_;
  lark::Prompt* prompt_ = nullptr;
  std::unique_ptr<PublishLog> log_;
  std::unique_ptr<lark::RecordContext> records_;
  std::unique_ptr<EditorEnv> editorEnv_;
  JobRunner* jobs_ = nullptr;
  JobProgress* jobProgress_ = nullptr;
  bool offerStop_ = false;  // for the job that runJob is starting
  DisplayFont startFont_, formFont_, listFont_;
  bool generated_ = false;
  // Where the last generation run put the site, for Preview Pages.
  std::optional<SiteLocation> lastRun_;
  // Serves the open blog's output folder once a preview was asked for; the browser tab
  // it opened follows every later preview and generation run.
  std::unique_ptr<lark::PreviewServer> preview_;
  bool closing_ = false;
  bool closeWhenIdle_ = false;
  bool settingsWritten_ = false;
  QTimer* settingsSoon_ = nullptr;
  static constexpr int kSettingsPauseMs = 200;

  TiledTitleBar* topBar_ = nullptr;
  QMenu* topBarMenu_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QTextEdit* memPublish_ = nullptr;
  AutoPublishPanel* autoPublish_ = nullptr;
  QTimer* dueTimer_ = nullptr;
  static constexpr int kDueLookMs = 60 * 1000;
  RecentBlogsView* recentBlogs_ = nullptr;
  QTableView* lbEntries_ = nullptr;
  QTableView* lbPictures_ = nullptr;
  static constexpr int kPictureListEdge = 32;  // the thumbnails of the Pictures page
  QTableView* lbFiles_ = nullptr;
  QTableView* lbOptions_ = nullptr;
  QToolButton* imgProgramInfo_ = nullptr;
  // Every command's button, in the order of the table.
  std::vector<std::pair<const Command*, QPushButton*>> commandButtons_;
  TsplashForm* splash_ = nullptr;
  QTimer* splashTimer_ = nullptr;
};

}  // namespace lark::desk
