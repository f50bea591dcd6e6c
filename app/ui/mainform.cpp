#include "app/ui/mainform.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/safe_name.h"
#include "store/output_folder.h"
#include "generator/entry_preview.h"
#include "generator/picture_view.h"
#include "templates/package_editor.h"
#include "templates/ui/ed_template.h"
#include "import/import_blog.h"
#include "import/ui/import_blog_form.h"
#include "widgets/file_drop.h"
#include "widgets/thumbnail_delegate.h"
#include "widgets/font_chooser.h"
#include "widgets/list_columns.h"
#include "widgets/mnemonics.h"
#include "widgets/text_scaled_style.h"
#include "widgets/wheel_guard.h"
#include "widgets/recent_blogs_view.h"
#include "base/recent_blogs.h"
#include "widgets/desktop_prompt.h"
#include "widgets/job_progress.h"
#include "widgets/job_runner.h"
#include "widgets/list_delegate.h"
#include "widgets/pop_status.h"
#include "widgets/qt_text.h"
#include "widgets/shell_open.h"
#include "app/ui/publish_log.h"
#include "widgets/tiled_title_bar.h"
#include "generator/html_gen.h"
#include "generator/page_tracking.h"
#include "publish/check_server.h"
#include "publish/ftp_blog.h"
#include "publish/publish_due.h"
#include "publish/publish_preview.h"
#include "store/blog_lock.h"
#include "preview/preview_server.h"
#include "store/output_folder.h"
#include "options/ui/opt_extra.h"
#include "options/ui/option_dialogs.h"
#include "store/blog_db.h"
#include "templates/builtin_package.h"
#include "editors/ui/editor_env.h"
#include "editors/ui/record_commands.h"
#include "export/ui/exportdb2.h"

namespace lark::desk {

namespace fs = std::filesystem;

namespace {

constexpr int kMinWidth = 578;
constexpr int kMinHeight = 542;
constexpr int kPageButtonWidth = 168;

const char* const kBlogFilter = "Larkpage File (*.zdb);;All Files (*)";
const char* const kNewBlogFilter = "Larkpage File (*.zdb)";

// F1 on each page of the side bar.
const char* const kPageHelpTopics[] = {"BlogsAllMy", "Entries", "Pictures", "ExtraFiles", "Options", "Publish"};

// The fallback of 1024 by 768 is used when there is no primary screen, so that reading the
// settings still gets a usable desktop size.
QSize DesktopSize() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
  return {1024, 768};
}

}  // namespace

TtheMainForm::TtheMainForm(Setup setup, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(std::move(setup.programFolder)),
      desk_(std::make_unique<DeskContext>()) {
  setObjectName("theMainForm");
  // Every window of the program opens while the main window lives.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    InstallWheelGuard(*app);
    InstallTextScaledStyle(*app);
  }
  blog_ = std::make_unique<lark::BlogDb>(programFolder_);
  tables_ = new BlogTables(this);
  // A list that cannot read its rows shows them empty and says why, once the drawing
  // that found it is over.
  connect(
      tables_, &BlogTables::readFailed, this,
      [this](const QString& message) { prompt_->error(FromQ(message)); }, Qt::QueuedConnection);
  if (setup.prompt) {
    prompt_ = setup.prompt;
  } else {
    ownPrompt_ = std::make_unique<DesktopPrompt>(this);
    InstallNewBlogDialogs(*ownPrompt_, [this] { return optionDialogEnv(); });
    prompt_ = ownPrompt_.get();
  }

  chooseOpenFile = [this](const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, PathToQ(programFolder_), filter);
  };
  chooseSaveFile = [this](const QString& title, const QString& filter, const QString& suffix) {
    QFileDialog dialog(this, title, PathToQ(programFolder_), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // An existing name is refused by the blog store with its own message.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  chooseFont = ChooseDisplayFont;
  // The opener says only afterwards that nothing could show the page: that is said,
  // with the file, rather than nothing happening.
  openUrl = [this](const QUrl& url) {
    return OpenWithDesktop(url, [this, url](const QString& reason) {
      prompt_->error("No browser or viewer could be started for\n" +
                     FromQ(url.isLocalFile() ? url.toLocalFile() : url.toString()) + "\n\n" + FromQ(reason));
    });
  };
  records_ = std::make_unique<lark::RecordContext>(
      lark::RecordContext{*blog_, *prompt_, desk_->status(), clock_});
  editorEnv_ = std::make_unique<EditorEnv>(*tables_, *records_, desk_.get());
  editorEnv_->openFileName = [this](QWidget*, const QString& title, const QString&,
                                    const QString& filter) { return chooseOpenFile(title, filter); };
  editorEnv_->openUrl = [this](const QString& url) { openUrl(QUrl::fromUserInput(url)); };
  editorEnv_->previewEntry = [this](const lark::BlogRec& entry) { previewEntry(entry); };
  editorEnv_->refreshPreview = [this](const lark::BlogRec& entry) { refreshEntryPreview(entry); };

  buildWindow();
  installShortcuts();
  log_ = std::make_unique<PublishLog>(memPublish_);
  desk_->status().setOwner(this);
  jobs_ = new JobRunner(*log_, desk_->status(), *prompt_, this);
  jobProgress_ = new JobProgress(this);
  statusBar()->addWidget(jobProgress_, 1);
  jobs_->setProgress(jobProgress_);
  connect(jobProgress_, &JobProgress::stopRequested, this, [this] { jobs_->stop(); });
  connect(jobs_, &JobRunner::started, this, [this] { jobStarted(); });
  connect(jobs_, &JobRunner::finished, this, [this] { jobFinished(); });

  setWindowTitle(kProgramCaption);
  setMinimumSize(kMinWidth, kMinHeight);
  showPage(kPageBlogs);

  // The designed font is captured before any stored font is laid over it.
  startFont_ = DisplayFontOf(this);
  desk_->startFont = FontDescription::Of(startFont_);

  desk_->settings() = ReadProgramSettings(SettingsFilePath(programFolder_), DesktopSize());
  showRecentBlogs();
  // The default template package and the shipped ones are put back when someone deleted
  // them.
  EnsureDefaultTemplateFile(programFolder_);
  EnsureShippedTemplateFiles(programFolder_);
  applySettingsGeometry();

  if (setup.showSplash) {
    splash_ = new TsplashForm(this);
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    splashTimer_ = new QTimer(this);
    splashTimer_->setSingleShot(true);
    connect(splashTimer_, &QTimer::timeout, this, [this] {
      if (splash_) splash_->close();
      splash_ = nullptr;
    });
    connect(splash_, &QObject::destroyed, this, [this] { splash_ = nullptr; });
    splashTimer_->start(1500);
  }

  desk_->setBackgroundIndex(settings().back);
  // From here on every change of a setting reaches the file soon after, not only at the
  // end. Changes that come in bursts (a window dragged across the screen) are written
  // once the burst is over.
  settingsSoon_ = new QTimer(this);
  settingsSoon_->setSingleShot(true);
  settingsSoon_->setInterval(kSettingsPauseMs);
  connect(settingsSoon_, &QTimer::timeout, this, [this] {
    if (!settingsWritten_) storeSettings();
  });
  connect(desk_.get(), &DeskContext::settingsEdited, settingsSoon_, qOverload<>(&QTimer::start));
  // This window's context is the program's: its form font reaches every window.
  desk_->followFormFont();
  applyFonts();
  updateCommandStates();
}

// Covers a window destroyed without having been closed; after a normal close the blog is already
// shut and only the job calls run, with nothing to stop. Settings are not written here.
TtheMainForm::~TtheMainForm() {
  // A job still running (a test ending early) is told to stop and waited for; the
  // blog closes after it.
  jobs_->cancel();
  // Jobs use the blog and this window directly, so no member may be destroyed until the worker has
  // finished.
  jobs_->waitForIdle();
  if (blog_->isOpen()) {
    tables_->detach();
    blog_->CloseBlogFile();
  }
}

// ---- building the window ----

QPushButton* TtheMainForm::makeButton(const Command& command, QWidget* parent) {
  auto* b = new QPushButton(command.caption, parent);
  b->setObjectName(command.name);
  if (*command.glyph) b->setIcon(QIcon(QString(":/desktop/glyph_%1.png").arg(command.glyph)));
  b->setMinimumHeight(28);
  // Room on both sides, so that no caption touches its edges at any font.
  b->setStyleSheet("text-align: left; padding-left: 6px; padding-right: 8px;");
  connect(b, &QPushButton::clicked, this, [this, &command] { command.action(*this, command); });
  commandButtons_.emplace_back(&command, b);
  return b;
}

QTableView* TtheMainForm::makeList(const QString& name, BlogListModel* model,
                                   TableSelection& selection) {
  auto* view = new QTableView;
  view->setObjectName(name);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setAlternatingRowColors(false);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  // Fixed row heights let a list of 100,000 rows scroll without measuring them.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
  view->horizontalHeader()->setHighlightSections(false);
  view->setItemDelegate(new ListCellDelegate(view));
  BindViewToSelection(view, model, &selection);
  FitListColumns(view, model->columnLayout(), QApplication::font());
  StretchColumnsWithView(view);
  return view;
}

QWidget* TtheMainForm::buildPage(int pageIndex, QWidget* content) {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  for (const Command& c : commands()) {
    if (c.place != Place::Page || c.page != pageIndex) continue;
    if (c.gapBefore) column->addSpacing(12);
    QPushButton* b = makeButton(c);
    b->setMinimumWidth(kPageButtonWidth);
    column->addWidget(b);
  }
  column->addStretch(1);
  row->addLayout(column);
  if (content)
    row->addWidget(content, 1);
  else
    row->addStretch(1);
  return page;
}

QWidget* TtheMainForm::buildSideBar() {
  auto* bar = new QWidget;
  bar->setObjectName("pnlSideBar");
  // A plain child widget does not paint its own background by default, so without this the darker
  // palette colour set below would not show.
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Window).darker(108));
  bar->setPalette(pal);
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(6, 8, 6, 8);
  column->setSpacing(4);
  for (const Command& c : commands()) {
    if (c.place != Place::SideBar) continue;
    if (c.gapBefore) column->addSpacing(10);
    QPushButton* b = makeButton(c);
    b->setMinimumWidth(140);
    b->setMinimumHeight(34);
    column->addWidget(b);
  }
  column->addStretch(1);
  // This button is not in the command table, so no state change disables it.
  imgProgramInfo_ = new QToolButton;
  imgProgramInfo_->setObjectName("imgProgramInfo");
  imgProgramInfo_->setAutoRaise(true);
  imgProgramInfo_->setIcon(QIcon(":/desktop/info.png"));
  imgProgramInfo_->setIconSize(QSize(120, 92));
  imgProgramInfo_->setToolTip("Click here to see Program Information");
  connect(imgProgramInfo_, &QToolButton::clicked, this, &TtheMainForm::showProgramInformation);
  column->addWidget(imgProgramInfo_, 0, Qt::AlignHCenter);
  return bar;
}

void TtheMainForm::buildWindow() {
  auto* central = new QWidget(this);
  auto* root = new QVBoxLayout(central);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  topBar_ = new TiledTitleBar("Larkpage", central);
  topBar_->setObjectName("pnlTopBar");
  topBar_->followBackground(*desk_);
  topBar_->setMinimumHeight(48);
  for (const Command& c : commands()) {
    if (c.place != Place::TopBar) continue;
    QPushButton* b = topBar_->addButton(c.caption, c.name);
    b->setIcon(QIcon(QString(":/desktop/glyph_%1.png").arg(c.glyph)));
    connect(b, &QPushButton::clicked, this, [this, &c] { c.action(*this, c); });
    commandButtons_.emplace_back(&c, b);
  }
  // Help at client width - 208, Exit at client width - 104.
  topBar_->setButtonOffsets({208, 104}, 96);

  topBarMenu_ = new QMenu(this);
  QMenu* backgrounds = topBarMenu_->addMenu("Change Background");
  const char* names[] = {"Grey", "Green", "Brown"};
  for (int i = 0; i < 3; ++i) {
    QAction* a = backgrounds->addAction(names[i]);
    a->setObjectName(QString("mnuBack%1").arg(i));
    connect(a, &QAction::triggered, this, [this, i] { changeBackground(i); });
  }
  QMenu* fonts = topBarMenu_->addMenu("Change Display Fonts");
  QAction* captions = fonts->addAction("Captions and Buttons");
  captions->setObjectName("mnuFontCaptions");
  connect(captions, &QAction::triggered, this, &TtheMainForm::changeFormFont);
  QAction* lists = fonts->addAction("Blog Entry List");
  lists->setObjectName("mnuFontLists");
  connect(lists, &QAction::triggered, this, &TtheMainForm::changeListFont);
  topBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(topBar_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { topBarMenu_->popup(topBar_->mapToGlobal(at)); });
  root->addWidget(topBar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(buildSideBar());
  pages_ = new QStackedWidget(central);
  pages_->setObjectName("pgPages");
  body->addWidget(pages_, 1);
  root->addLayout(body, 1);
  setCentralWidget(central);

  // Page 0: the blog files.
  recentBlogs_ = new RecentBlogsView;
  // The list takes the room the command buttons leave; it never squeezes their captions.
  recentBlogs_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  connect(recentBlogs_, &RecentBlogsView::openRequested, this, &TtheMainForm::openRecentBlog);
  connect(recentBlogs_, &RecentBlogsView::removeRequested, this, [this](const QString& path) {
    desk_->settings().recentBlogs = ForgetBlog(desk_->settings().recentBlogs, FromQ(path));
    desk_->settingsChanged();
    showRecentBlogs();
  });
  pages_->addWidget(buildPage(kPageBlogs, recentBlogs_));

  // Page 1: entries.
  lbEntries_ = makeList("lbEntries", tables_->entries(), tables_->selection(BlogTable::Blog));
  connect(lbEntries_, &QTableView::activated, this, [this] {
    runRecordCommand([](RecordCommands& c) { c.editEntry(); });
  });
  pages_->addWidget(buildPage(kPageEntries, lbEntries_));

  // Page 2: pictures.
  lbPictures_ = makeList("lbPictures", tables_->pictures(), tables_->selection(BlogTable::Pictures));
  connect(lbPictures_, &QTableView::doubleClicked, this, [this] {
    if (!busy()) viewPicture();
  });
  // A thumbnail beside each name, made as the rows come into view.
  lbPictures_->setItemDelegate(new ThumbnailDelegate(editorEnv_->thumbnails(),
                                                     [this] { return editorEnv_->blogFile(); },
                                                     kPictureListEdge, lbPictures_));
  // Picture files dropped onto the list are stored as "Add Picture" stores them.
  new FileDropFilter(lbPictures_->viewport(), [this] { return blogOpen() && !busy(); },
                     [this](const QStringList& files) {
                       runRecordCommand([&files](RecordCommands& c) { c.addDroppedPictures(files); });
                     });
  pages_->addWidget(buildPage(kPagePictures, lbPictures_));

  // Page 3: extra files; a double click does nothing here.
  lbFiles_ = makeList("lbFiles", tables_->files(), tables_->selection(BlogTable::Files));
  pages_->addWidget(buildPage(kPageFiles, lbFiles_));

  // Page 4: options.
  lbOptions_ = makeList("lbOptions", tables_->options(), tables_->selection(BlogTable::Options));
  connect(lbOptions_, &QTableView::doubleClicked, this, [this] { optionRowActivated(); });
  pages_->addWidget(buildPage(kPageOptions, lbOptions_));

  // Page 5: generation, publishing and the publish log.
  memPublish_ = new QTextEdit;
  memPublish_->setObjectName("memPublish");
  memPublish_->setReadOnly(true);
  memPublish_->setAcceptRichText(true);
  // A long line (a deep path, a server's reason) wraps, anywhere if it must, so that
  // the whole message is read without scrolling sideways.
  memPublish_->setLineWrapMode(QTextEdit::WidgetWidth);
  memPublish_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The timer runs the command-line program installed beside this one.
  AutoPublishPanel::Setup schedule;
  schedule.cli = fs::path(FromQ(QCoreApplication::applicationDirPath())) / "wrenpost-cli";
  schedule.home = programFolder_;
  autoPublish_ = new AutoPublishPanel(schedule);
  dueTimer_ = new QTimer(this);
  dueTimer_->setInterval(kDueLookMs);
  connect(dueTimer_, &QTimer::timeout, this, [this] { publishDueIfAny(); });
  connect(autoPublish_, &AutoPublishPanel::scheduleChanged, this, [this](bool on) {
    if (on)
      dueTimer_->start();
    else
      dueTimer_->stop();
  });
  auto* publishColumn = new QWidget;
  auto* publishLayout = new QVBoxLayout(publishColumn);
  publishLayout->setContentsMargins(0, 0, 0, 0);
  publishLayout->addWidget(autoPublish_);
  publishLayout->addWidget(memPublish_, 1);
  pages_->addWidget(buildPage(kPagePublish, publishColumn));

  // Alt+letter: the side bar's and top bar's letters first, each page's buttons then
  // take letters those left free (only the shown page's buttons answer to theirs).
  std::vector<QAbstractButton*> always;
  for (const auto& [command, button] : commandButtons_)
    if (command->place != Place::Page) always.push_back(button);
  QString alwaysUsed;
  AssignMnemonics(always, alwaysUsed);
  for (int page = kPageBlogs; page <= kPagePublish; ++page) {
    std::vector<QAbstractButton*> onPage;
    for (const auto& [command, button] : commandButtons_)
      if (command->place == Place::Page && command->page == page) onPage.push_back(button);
    QString used = alwaysUsed;
    AssignMnemonics(onPage, used);
  }
}

void TtheMainForm::installShortcuts() {
  auto add = [this](QKeySequence keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
  };
  add(QKeySequence::Open, [this] { runCommandIfEnabled("btnOpenBlog"); });
  // A new entry in the open blog; with none open, a new blog.
  add(QKeySequence::New, [this] { runCommandIfEnabled(blogOpen() ? "btnAddEntry" : "btnNewBlog"); });
  add(QKeySequence::HelpContents, [this] {
    const int page = currentPage();
    if (page >= 0 && page < int(std::size(kPageHelpTopics))) openHelpTopic(kPageHelpTopics[page]);
  });
}

void TtheMainForm::runCommandIfEnabled(const char* name) {
  for (const auto& [command, button] : commandButtons_)
    if (std::string_view(command->name) == name) {
      if (commandEnabled(*command)) command->action(*this, *command);
      return;
    }
}

// ---- states ----

bool TtheMainForm::blogOpen() const { return blog_->isOpen(); }
// Widgets and handlers exist before the runner is created, hence the test of the pointer.
bool TtheMainForm::busy() const { return jobs_ && jobs_->busy(); }
int TtheMainForm::currentPage() const { return pages_->currentIndex(); }
lark::Log& TtheMainForm::publishLog() { return *log_; }

// Must be called after every change to what commandEnabled() reads: an open blog, a running job or
// generated pages.
void TtheMainForm::updateCommandStates() {
  for (const auto& [command, button] : commandButtons_) button->setEnabled(commandEnabled(*command));
}

void TtheMainForm::showPage(int page) {
  if (page != kPageBlogs && !blogOpen()) return;
  pages_->setCurrentIndex(page);
  fontCommandButtons();
  focusPageList();
}

void TtheMainForm::focusPageList() {
  // The keys act on the page's list at once: Return opens a recent blog, an entry.
  const int page = pages_->currentIndex();
  if (page == kPageBlogs && recentBlogs_->list()->count() > 0 && recentBlogs_->isEnabled())
    recentBlogs_->list()->setFocus();
  else if (page == kPageEntries)
    lbEntries_->setFocus();
}

void TtheMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) focusPageList();
}

void TtheMainForm::fontCommandButtons() {
  // The side bar's button of the page shown is bold.
  const int page = pages_->currentIndex();
  for (const auto& [command, button] : commandButtons_) {
    QFont f = font();
    // The test for a page of 0 or more keeps "Close Blog", whose page is -1, from matching a stack
    // that has no current page, which also reports -1. With page 1 shown, "Blog Entries" turns
    // bold, while "Add Entry" has the same number but sits on the page and stays plain.
    f.setBold(command->place == Place::SideBar && command->page >= 0 && command->page == page);
    button->setFont(f);
  }
}

// Called at start, after a removal and on each opening or closing, so both the entries and the
// enabled state follow.
void TtheMainForm::showRecentBlogs() {
  recentBlogs_->setBlogs(desk_->settings().recentBlogs);
  // Another blog opens only once this one is closed, as with "Open Blog".
  recentBlogs_->setEnabled(!blogOpen());
}

void TtheMainForm::openRecentBlog(const QString& path) {
  if (busy() || blogOpen()) return;
  // With an error code the file test returns false instead of throwing, so an unreachable drive
  // gives the same message as a deleted file. The entry stays in the list until it is removed by
  // hand.
  std::error_code ec;
  if (!fs::is_regular_file(QToPath(path), ec)) {
    prompt_->error("The blog file \"" + FromQ(path) + "\" is no longer there.\nIt may have been moved or "
                   "deleted; remove it from the list with Delete.");
    return;
  }
  openBlogFile(QToPath(path));
}

void TtheMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Buttons carry fonts of their own, derived from the window's font, so they are set again when
  // that changes. The event can come before the pages are built, hence the pointer test.
  if (event->type() == QEvent::FontChange && pages_) fontCommandButtons();
}

void TtheMainForm::enterBlogOpen() {
  desk_->settings().recentBlogs = RememberBlog(desk_->settings().recentBlogs, blog_->path().string());
  desk_->settingsChanged();
  showRecentBlogs();
  generated_ = false;
  lastRun_.reset();
  tables_->attach(blog_.get());
  memPublish_->clear();
  autoPublish_->setBlog(blog_->path());
  if (autoPublish_->scheduled()) dueTimer_->start();
  updateCommandStates();
  showPage(kPageEntries);
  emit blogStateChanged(true);
}

void TtheMainForm::enterNoBlog() {
  preview_.reset();
  dueTimer_->stop();
  autoPublish_->setBlog({});
  showRecentBlogs();
  generated_ = false;
  lastRun_.reset();
  updateCommandStates();
  showPage(kPageBlogs);
  emit blogStateChanged(false);
}

void TtheMainForm::runRecordCommand(const std::function<void(RecordCommands&)>& command) {
  if (busy() || !blogOpen()) return;
  // The object lives for this one command only, and the command runs to its end before the
  // function returns.
  RecordCommands commands(*editorEnv_, this);
  command(commands);
}

void TtheMainForm::openHelpTopic(const QString& topic) { desk_->openHelpTopic(topic, this); }

// ---- blog files ----

void TtheMainForm::openBlog() {
  if (busy() || blogOpen()) return;
  const QString path = chooseOpenFile("Please choose a Blog to Open", kBlogFilter);
  if (path.isEmpty()) return;
  openBlogFile(path.toStdString());
}

// Expects that no blog is open, which openBlog() and openRecentBlog() test first. A failure is
// shown to the person and returned as false, and the window stays in its no-blog state.
bool TtheMainForm::openBlogFile(const fs::path& path) {
  if (busy()) return false;
  try {
    blog_->OpenBlogFile(path, *prompt_);
  } catch (const std::exception& e) {
    prompt_->error(e.what());
    return false;
  }
  enterBlogOpen();
  // What the entry editor held when the program last stopped is offered back.
  runRecordCommand([](RecordCommands& c) { c.offerRecovery(); });
  return true;
}

void TtheMainForm::newBlog() {
  if (busy() || blogOpen()) return;
  const QString path = chooseSaveFile("Start a New Blog...", kNewBlogFilter, "zdb");
  if (path.isEmpty()) return;
  createBlogFile(path.toStdString());
}

// Returns false both when the store declines, which adds no message here, and when it throws,
// which is reported.
bool TtheMainForm::createBlogFile(const fs::path& path) {
  if (busy()) return false;
  try {
    if (!blog_->CreateBlogFile(path, *prompt_, clock_)) return false;
  } catch (const std::exception& e) {
    prompt_->error(e.what());
    // Creation can fail after the file was opened. It is closed again so that blogOpen() agrees
    // with the window, which has not entered the open state.
    if (blog_->isOpen()) blog_->CloseBlogFile();
    return false;
  }
  enterBlogOpen();
  return true;
}

void TtheMainForm::closeBlog() {
  if (busy() || !blogOpen()) return;
  // The lists read from the open file, so they let go of it before it is closed.
  tables_->detach();
  try {
    blog_->CloseBlogFile();
  } catch (const std::exception& e) {
    prompt_->error(e.what());
  }
  enterNoBlog();
}

void TtheMainForm::sideCloseBlog() {
  if (busy() || !blogOpen()) return;
  // Only the side bar button asks first; the "Close Blog" buttons on the pages call closeBlog() at
  // once.
  if (prompt_->confirmYesNo("Close Blog?")) closeBlog();
}

// ---- jobs ----

bool TtheMainForm::runJob(const QString& name, std::function<void(lark::JobContext&)> job,
                          std::function<void(bool)> done, Stop stop) {
  if (busy() || !blogOpen()) return false;
  offerStop_ = stop == Stop::Offered;
  const bool started = jobs_->start(name, std::move(job), std::move(done));
  offerStop_ = false;
  return started;
}

void TtheMainForm::jobStarted() {
  jobProgress_->reset(offerStop_);
  // The lists are read again after every job, and a list on a page not shown reads
  // nothing until it is shown: its rows are read now, while the connection is free,
  // so that the page shows them during the job.
  for (QTableView* view : {lbEntries_, lbPictures_, lbFiles_, lbOptions_}) {
    auto* model = qobject_cast<BlogListModel*>(view->model());
    if (!model) continue;
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    const int top = std::max(0, view->rowAt(0));
    // A page not shown yet may not have its size: a tall screen's worth at least.
    const int rows = std::max(view->viewport()->height(), 2000) / rowHeight + 1;
    model->fetchRows(top, rows);
  }
  tables_->setFrozen(true);
  updateCommandStates();
}

void TtheMainForm::jobFinished() {
  jobProgress_->ended();
  tables_->setFrozen(false);
  if (blogOpen()) tables_->refreshAll();
  updateCommandStates();
  if (closeWhenIdle_) QTimer::singleShot(0, this, &QWidget::close);
}

void TtheMainForm::generatePages() {
  auto where = std::make_shared<std::optional<SiteLocation>>();
  runJob(
      "Generate Pages",
      [this, where](lark::JobContext& job) {
        try {
          *where = GeneratePages(*blog_, job).site;
        } catch (const GenerationStopped& stopped) {
          *where = stopped.reached().site;
          throw;
        }
      },
      [this, where](bool ok) {
        // Set as soon as the run fixed it, so also after a run that failed later.
        if (*where) lastRun_ = *where;
        // A run that ended (even one that reported problems) can be previewed and
        // published; one that failed leaves the buttons as they were.
        if (ok) generated_ = true;
        // The pages open in the browser show the new site.
        if (preview_) preview_->reload();
        updateCommandStates();
      },
      Stop::Offered);
}

void TtheMainForm::previewPages() {
  // A run in progress is about to replace the address of the last one.
  if (busy() || !blogOpen() || !lastRun_) return;
  PreviewPages(lastRun_->homePage, *prompt_, [this](const fs::path& file) { return showInPreview(file); });
}

bool TtheMainForm::showInPreview(const fs::path& page) {
  const fs::path folder = OutputFolder(*blog_);
  const std::string relative = page.lexically_relative(folder).generic_string();
  try {
    if (!preview_ || preview_->root() != folder) preview_ = std::make_unique<lark::PreviewServer>(folder);
  } catch (const std::exception& e) {
    // Without the server the page can still be seen, only without following the writing.
    log_->red(e.what());
    return openUrl(QUrl::fromLocalFile(PathToQ(page)));
  }
  // One tab, however often the preview is asked for: a page already open goes there.
  if (preview_->listeners() > 0) {
    preview_->reload(relative);
    return true;
  }
  return openUrl(QUrl(ToQ(preview_->address(relative))));
}

void TtheMainForm::refreshEntryPreview(const lark::BlogRec& entry) {
  if (!blogOpen() || busy() || !preview_ || preview_->listeners() == 0) return;
  previewEntry(entry);
}
void TtheMainForm::previewEntry(const lark::BlogRec& entry) {
  if (!blogOpen()) return;
  auto page = std::make_shared<fs::path>();
  const bool started = jobs_->start(
      "Preview",
      [this, entry, page](lark::JobContext& job) { *page = lark::BuildEntryPreview(*blog_, entry, job); },
      [this, page](bool ok) {
        // A preview that could not be made has said why in the error box.
        if (ok) PreviewPages(*page, *prompt_, [this](const fs::path& file) { return showInPreview(file); });
        emit entryPreviewFinished();
      });
  if (!started) prompt_->information("The preview can be made when the job under way has finished.");
}

void TtheMainForm::publishToWeb(int limit) {
  // The option "Publishing Location" picks FTP or file copy inside PublishBlog.
  runJob(limit == kPublishNextLimit ? "Publish Next 10" : "Publish to Web",
         [this, limit](lark::JobContext& job) { PublishBlog(*blog_, limit, job); }, {},
         Stop::Offered);
}
bool TtheMainForm::publishDueIfAny() {
  if (busy() || !blogOpen() || !autoPublish_->scheduled()) return false;
  // Two small queries on the window's thread: no job is using the connection.
  if (WhatIsDueNow(*blog_, clock_) == lark::DueReason::Nothing) return false;
  return runJob(
      "Publish Scheduled Entries",
      [this](lark::JobContext& job) {
        // The timer's own run (wrenpost-cli publish-due) may be at work on this blog.
        std::optional<lark::BlogLock> lock;
        try {
          lock.emplace(blog_->path());
        } catch (const lark::LarkError& e) {
          job.log.plain(e.what());
          return;
        }
        lark::PublishDue(*blog_, kPublishToWebLimit, job);
      },
      {}, Stop::Offered);
}

void TtheMainForm::publishPreview() {
  runJob("Publish Preview", [this](lark::JobContext& job) {
    PreviewPublishBlog(*blog_, kPublishToWebLimit, job.log);
  });
}

void TtheMainForm::checkServer() {
  runJob(
      "Check Server",
      [this](lark::JobContext& job) { CheckServer(*blog_, job, lark::ServerRepair::Ask); }, {},
      Stop::Offered);
}

void TtheMainForm::markAllAsNew() {
  runJob(
      "Mark All as New",
      [this](lark::JobContext& job) { MarkAllAsNew(*blog_, job.prompt, job.status, job.cancel); }, {},
      Stop::Offered);
}

void TtheMainForm::markAllAsPublished() {
  runJob(
      "Mark All as Published",
      [this](lark::JobContext& job) { MarkAllAsPublished(*blog_, job.prompt, job.status, job.cancel); }, {},
      Stop::Offered);
}

// ---- export ----

void TtheMainForm::exportBlog() {
  if (busy() || blogOpen()) return;
  const QString path = chooseOpenFile("Please choose a Blog to Export", kBlogFilter);
  if (path.isEmpty()) return;
  ExportWindowEnv env;
  env.jobs = jobs_;
  env.programFolder = programFolder_;
  env.clock = &clock_;
  env.chooseFolder = [this](QWidget* parent, const QString& caption, const QString& start) {
    return chooseFolder ? chooseFolder(caption, start)
                        : QFileDialog::getExistingDirectory(parent, caption, start);
  };
  env.openHelpTopic = [this](const QString& topic) { openHelpTopic(topic); };
  env.prompt = prompt_;
  env.openFolder = [this](const fs::path& folder) { return openUrl(QUrl::fromLocalFile(PathToQ(folder))); };
  TExportBlogForm1 form(QToPath(path), std::move(env), this);
  form.exec();
}

// ---- import ----

void TtheMainForm::importBlog() {
  if (busy() || !blogOpen()) return;
  TImportBlogForm::Choosers choosers;
  choosers.file = [this](const QString& title, const QString& filter) { return chooseOpenFile(title, filter); };
  choosers.folder = [this](const QString& title, const QString& start) {
    return chooseFolder ? chooseFolder(title, start) : QFileDialog::getExistingDirectory(this, title, start);
  };
  TImportBlogForm form(std::move(choosers), this);
  const bool chosen = runImportDialog ? runImportDialog(form) : form.exec() == QDialog::Accepted;
  if (!chosen) return;
  const lark::ImportRequest request = form.request();
  runJob("Import", [this, request](lark::JobContext& job) {
    const lark::ImportReport report = lark::ImportIntoBlog(*blog_, request, job);
    const std::vector<std::string> lines = report.lines();
    // What was left out is what the person has to look at: in red, after the counts.
    const std::size_t counts = report.alreadyImported ? 2 : 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i < counts)
        job.log.plain(lines[i]);
      else
        job.log.red(lines[i]);
    }
    std::string summary = lines[0];
    if (report.alreadyImported) summary += "\n" + lines[1];
    if (const std::size_t n = report.leftOut.size())
      summary += "\n" + std::to_string(n) + (n == 1 ? " item was" : " items were") +
                 " left out; the publish log lists them.";
    job.prompt.information(summary);
  }, {}, Stop::Offered);
}

// ---- pictures ----

void TtheMainForm::viewPicture() {
  if (busy() || !blogOpen()) return;
  auto key = tables_->selection(BlogTable::Pictures).currentKey();
  // An empty list has no current key.
  if (!key) return;  // no pictures
  try {
    std::optional<fs::path> file =
        WritePictureForViewing(*blog_, programFolder_, static_cast<int32_t>(*key));
    // No file means there is nothing to show, and nothing is opened.
    if (file) openUrl(QUrl::fromLocalFile(PathToQ(*file)));
  } catch (const std::exception& e) {
    prompt_->error(e.what());
  }
}

// ---- options ----

void TtheMainForm::optionRowActivated() {
  if (busy() || !blogOpen()) return;
  auto key = tables_->selection(BlogTable::Options).currentKey();
  if (!key) return;
  // A row that maps to OptionDialog::None ends quietly in openOptionDialog().
  openOptionDialog(OptionDialogForKey(static_cast<int>(*key)));
}

// Built afresh for each dialog. Its functions capture this window, so the environment must not
// outlive it.
OptionDialogEnv TtheMainForm::optionDialogEnv() {
  OptionDialogEnv env;
  env.desk = desk_.get();
  env.openHelpTopic = [this](const QString& topic) { openHelpTopic(topic); };
  env.prompt = prompt_;
  env.programFolder = programFolder_;
  env.chooseOpenFile = [this](QWidget*, const QString& caption, const QString&, const QString& filter) {
    // The dialogs give their filter as "Name|pattern|Name|pattern".
    const QStringList parts = filter.split('|');
    QStringList qtFilter;
    // Takes the parts in pairs and rewrites them for Qt: "Images|*.jpg;*.png" becomes "Images
    // (*.jpg *.png)", and several pairs are joined with ";;". A last name without a pattern is
    // dropped, because the loop needs part i + 1.
    for (int i = 0; i + 1 < parts.size(); i += 2) qtFilter << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return chooseOpenFile(caption, qtFilter.join(";;"));
  };
  env.chooseFolder = [this](QWidget* parent, const QString& caption, const QString& start) {
    return chooseFolder ? chooseFolder(caption, start)
                        : QFileDialog::getExistingDirectory(parent, caption, start);
  };
  env.openUrl = [this](const QString& url) { openUrl(QUrl(url)); };
  return env;
}

void TtheMainForm::openOptionDialog(OptionDialog dialog) {
  if (busy() || !blogOpen()) return;
  // Stays false when the dialog is cancelled or throws, so the option list is read again only
  // after a real save.
  bool saved = false;
  try {
    switch (dialog) {
      case OptionDialog::None: return;
      // The backup row starts a job with its own dialog and writes its results later, so it leaves
      // without the refresh below.
      case OptionDialog::Backup: backupBlog(); return;
      case OptionDialog::Basic: saved = EditBlogOptions<TOptBasicForm>(this, *blog_, optionDialogEnv()); break;
      case OptionDialog::Advanced: saved = EditBlogOptions<TOptAdvancedForm>(this, *blog_, optionDialogEnv()); break;
      case OptionDialog::Template: saved = EditBlogOptions<TOptTemplateForm>(this, *blog_, optionDialogEnv()); break;
      case OptionDialog::Rss: saved = EditBlogOptions<TOptRSSForm>(this, *blog_, optionDialogEnv()); break;
      case OptionDialog::Publishing: saved = EditBlogOptions<TOptFTPForm>(this, *blog_, optionDialogEnv()); break;
      case OptionDialog::Custom: saved = EditBlogOptions<TOptCustomVariables>(this, *blog_, optionDialogEnv()); break;
    }
  } catch (const std::exception& e) {
    prompt_->error(e.what());
  }
  // The option rows were written again; the list shows the new display texts.
  if (saved) tables_->refresh(BlogTable::Options);
}

// ---- look ----

void TtheMainForm::changeBackground(int index) { desk_->setBackgroundIndex(index); }

void TtheMainForm::applyFonts() {
  const ProgramSettings& settings = desk_->settings();
  formFont_ = desk_->formFontOver(startFont_);
  if (desk_->followsFormFont())
    desk_->applyFormFont();
  else
    ApplyDisplayFont(this, formFont_);
  listFont_ = formFont_;
  settings.fontLists.applyTo(listFont_);
  for (QWidget* w : std::initializer_list<QWidget*>{lbEntries_, lbPictures_, lbFiles_, lbOptions_, memPublish_}) {
    ApplyDisplayFont(w, listFont_);
    if (auto* view = qobject_cast<QTableView*>(w)) {
      const int least = view == lbPictures_ ? kPictureListEdge + 6 : 0;
      view->verticalHeader()->setDefaultSectionSize(std::max(least, QFontMetrics(listFont_.font).height() + 8));
      if (auto* model = qobject_cast<BlogListModel*>(view->model()))
        FitListColumns(view, model->columnLayout(), QApplication::font());
    }
  }
}

void TtheMainForm::changeFormFont() {
  QFont font = this->font();
  if (!chooseFont || !chooseFont(font, this)) return;
  DisplayFont chosen = formFont_;
  chosen.font = font;
  desk_->settings().fontForm = FontDescription::Of(chosen);
  desk_->settingsChanged();
  applyFonts();
}

void TtheMainForm::changeListFont() {
  QFont font = lbEntries_->font();
  if (!chooseFont || !chooseFont(font, this)) return;
  DisplayFont chosen = listFont_;
  chosen.font = font;
  desk_->settings().fontLists = FontDescription::Of(chosen);
  desk_->settingsChanged();
  applyFonts();
}

void TtheMainForm::openTemplateEditor() {
  // On the package the blog uses, or the default one, rather than on an empty one.
  openPackageFile(PackageToEdit(programFolder_, blogOpen() ? blog_->options().TemplateFile : std::string()));
}

void TtheMainForm::openPackageFile(const fs::path& package) {
  if (busy()) return;
  // The packager works on files of its own, not on the open blog.
  TTemplatePackagerForm packager(programFolder_, *prompt_, desk_.get(), this);
  packager.openUrl = openUrl;
  if (blogOpen()) packager.setBlog(blog_.get());
  packager.openPackage(package);
  packager.exec();
}

void TtheMainForm::showExtraOptions() {
  ProgramSettings& settings = desk_->settings();
  TOptExtraForm dialog(this, desk_.get());
  dialog.chooseFont = chooseFont;
  dialog.setOptionsBack(settings.back);
  dialog.setOptionsFontForm(settings.fontForm);
  dialog.setOptionsFontLists(settings.fontLists);
  dialog.setOptionFontEntryText(settings.fontEntryText);
  dialog.setOptionReopenLastBlog(settings.reopenLastBlog);
  dialog.exec();
  if (dialog.OptionsResult() != DialogResult::Accepted) return;
  settings.reopenLastBlog = dialog.OptionReopenLastBlog();
  if (dialog.OptionsBack() != settings.back) changeBackground(dialog.OptionsBack());
  if (!dialog.OptionsFontForm().sameAs(settings.fontForm) ||
      !dialog.OptionsFontLists().sameAs(settings.fontLists)) {
    settings.fontForm = dialog.OptionsFontForm();
    settings.fontLists = dialog.OptionsFontLists();
    applyFonts();
  }
  if (!dialog.OptionFontEntryText().sameAs(settings.fontEntryText))
    settings.fontEntryText = dialog.OptionFontEntryText();
  desk_->settingsChanged();
}

void TtheMainForm::showProgramInformation() {
  if (splash_) return;  // the start-up splash is still up
  TsplashForm info(this, true);
  info.exec();
}

void TtheMainForm::bringToFront() {
  // A minimised window has to be restored first; raising it alone would leave it in the task bar.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---- start and end ----

int TtheMainForm::widthForEntryColumns() const {
  // The entries page: its margins and spacing (8 each), the button column, the list's
  // frame and scroll bar and its columns; the side bar beside it.
  int buttons = kPageButtonWidth;
  for (const auto& [command, button] : commandButtons_)
    if (command->place == Place::Page && command->page == kPageEntries)
      buttons = std::max(buttons, button->sizeHint().width());
  const int scrollBar = lbEntries_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbEntries_);
  const int list = FittedColumnsWidth(lbEntries_) + scrollBar + 2 * lbEntries_->frameWidth();
  const QWidget* sideBar = centralWidget()->findChild<QWidget*>("pnlSideBar");
  return sideBar->sizeHint().width() + 3 * 8 + buttons + list;
}

void TtheMainForm::applySettingsGeometry() {
  const ProgramSettings& settings = desk_->settings();
  move(settings.left, settings.top);
  QSize size(std::max(settings.width, kMinWidth), std::max(settings.height, kMinHeight));
  if (!settings.placeStored) {
    // A first start: wide enough for every column of the entry list, and tall enough
    // for a screenful of entries, within the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 0.95 : QSize(1024, 768);
    size = size.expandedTo(QSize(widthForEntryColumns(), 600)).boundedTo(room).expandedTo(QSize(kMinWidth, kMinHeight));
  }
  resize(size);
}

bool TtheMainForm::reopenLastBlog() {
  const ProgramSettings& settings = desk_->settings();
  if (!settings.reopenLastBlog || settings.recentBlogs.empty() || blogOpen() || busy()) return false;
  std::error_code ec;
  const fs::path last = settings.recentBlogs.front();
  // A blog that is gone stays grey in the list; the start is no place for an error box.
  if (!fs::is_regular_file(last, ec)) return false;
  return openBlogFile(last);
}

void TtheMainForm::showAsSettled() {
  // The normal geometry was set in the constructor, so leaving the maximised state returns to the
  // stored size.
  if (settings().initMax)
    showMaximized();
  else
    show();
}

// Only the person's moves count (the window system's events): the program's own
// placing at start changes nothing the file does not already say.
void TtheMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (settingsSoon_ && event->spontaneous()) settingsSoon_->start();
}

void TtheMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (settingsSoon_ && event->spontaneous()) settingsSoon_->start();
}

void TtheMainForm::writeSettings() {
  if (settingsWritten_) return;
  settingsWritten_ = true;
  if (settingsSoon_) settingsSoon_->stop();
  storeSettings();
}

void TtheMainForm::storeSettings() {
  ProgramSettings& settings = desk_->settings();
  const bool maximised = isMaximized();
  if (!maximised) {
    settings.left = pos().x();
    settings.top = pos().y();
    settings.width = width();
    settings.height = height();
  }
  try {
    WriteProgramSettings(SettingsFilePath(programFolder_), settings, maximised);
  } catch (const std::exception& e) {
    qWarning("%s", e.what());
  }
}

void TtheMainForm::closeEvent(QCloseEvent* event) {
  if (busy()) {
    // The job is asked to stop; the window closes as soon as it has.
    closeWhenIdle_ = true;
    // Cancelling only asks the job to stop. The event is refused for now, and jobFinished() sees
    // closeWhenIdle_ and closes the window again, this time with no job running.
    jobs_->cancel();
    event->ignore();
    return;
  }
  if (blogOpen()) {
    tables_->detach();
    try {
      blog_->CloseBlogFile();
    } catch (const std::exception& e) {
      // A failed close is only logged, so that it cannot keep the program from ending or the
      // settings from being written.
      qWarning("%s", e.what());
    }
  }
  writeSettings();
  if (splash_) splash_->close();
  event->accept();
}

}  // namespace lark::desk
