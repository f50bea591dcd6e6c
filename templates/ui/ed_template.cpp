/*
 * Binds the packager window to a PackageEditor, which holds the package. Command buttons such as
 * New or Reset go through run(), which calls the editor and then refresh(), and refresh() copies
 * the editor's state back into the widgets. Typing goes the other way: the text handlers pass each
 * change to the editor unless refreshing_ says that the window itself made it. When the editor
 * needs a file name it asks through the choose functions at the end, which open the dialogs. A
 * preview runs as a job on copies of the package lines, and closing the window waits for it.
 */
#include "templates/ui/ed_template.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "generator/blog_preview.h"
#include "templates/insert_items.h"
#include "templates/package_preview.h"
#include "templates/ui/slice_highlighter.h"
#include "widgets/job_runner.h"
#include "widgets/qt_text.h"
#include "widgets/text_fit.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace fs = std::filesystem;
using lark::PackageEditor;

namespace {

constexpr int kMargin = 8;
// Qt separates the entries of a filter with ";;" and takes the patterns from the parentheses.
const char* const kPackageFilter = "Template Packages (*.tem);;All Files (*)";
const char* const kAttachFilter =
    "Pictures (*.gif *.jpg *.png);;Programs (*.exe *.zip);;All Files (*)";

// The package keeps CR LF line breaks inside its texts, as the files carry them; the
// editors work with LF.
QString ToEditor(const std::string& text) {
  // The reverse of FromEditor for CR LF text: "a\r\nb" is shown as "a\nb", one unit shorter for
  // each line break.
  QString q = ToQ(text);
  q.replace("\r\n", "\n");
  return q;
}

std::string FromEditor(const QString& text) {
  // CR LF is folded to LF first, otherwise the second step would turn it into CR CR LF. Thus
  // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
  QString q = text;
  q.replace("\r\n", "\n");
  q.replace('\n', "\r\n");
  return FromQ(q);
}

// setPlainText moves the caret to the start and drops the undo history. As refresh() runs after
// each command, text that has not changed must be left alone.
void SetEditorText(QPlainTextEdit* editor, const std::string& text) {
  const QString shown = ToEditor(text);
  if (editor->toPlainText() != shown) editor->setPlainText(shown);
}

}  // namespace

// The steps depend on each other: buildWindow() makes the widgets that refresh() fills, jobs_ must
// exist because refresh() asks whether it is busy, and editor_.start() comes before the first
// refresh(). The desk is used without a test, so it must not be null.
TTemplatePackagerForm::TTemplatePackagerForm(const fs::path& programFolder, lark::Prompt& prompt,
                                             DeskContext* desk, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), prompt_(prompt), desk_(desk),
      editor_(programFolder, prompt, *this) {
  setWindowTitle(tr("Template Packager"));
  setModal(true);
  // A cancelled dialog gives an empty string, which the choose functions below hand on as the
  // empty path that means cancelled.
  chooseOpenFile = [this](const QString& title, const QString& filter, const QString& start) {
    return QFileDialog::getOpenFileName(this, title, start, filter);
  };
  // Uses a dialog object because the static getSaveFileName cannot take a default suffix. With the
  // suffix "tem", a typed "blue" comes back as "blue.tem"; with an empty one the name stays as
  // typed.
  chooseSaveFile = [this](const QString& title, const QString& filter, const QString& start,
                          const QString& suggested, const QString& suffix) {
    QFileDialog dialog(this, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
  };
  openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  jobs_ = new JobRunner(log_, desk_->status(), prompt_, this);
  desk_->status().setOwner(this);
  buildWindow();
  applyGeometry();
  editor_.start();
  refresh();
  GiveMnemonics(this);
}

// The job's end handler uses this window and its widgets, so a running job must finish before they
// are destroyed.
TTemplatePackagerForm::~TTemplatePackagerForm() { jobs_->waitForIdle(); }

bool TTemplatePackagerForm::previewRunning() const { return jobs_->busy(); }

// ---- Building ------------------------------------------------------------------------

void TTemplatePackagerForm::buildWindow() {
  // The outer layout has no margins so that the title bar reaches the window's edges; the rows
  // below it set kMargin themselves.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(4);
  pnlTitle = new TiledTitleBar(tr("Template Packager"), this);
  pnlTitle->followBackground(*desk_);
  btnHelp = pnlTitle->addButton(tr("Help"), "btnHelp");
  btnClose = pnlTitle->addButton(tr("Close"), "btnClose");
  outer->addWidget(pnlTitle);

  auto makeButton = [this](const QString& text, const char* name) {
    // One-letter buttons ("R", "C") are as narrow as their letter at the window's font.
    auto* b = text.size() == 1 ? new CompactButton(text, this) : new QPushButton(text, this);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could then
    // press one of them.
    b->setAutoDefault(false);
    return b;
  };

  auto* fileBar = new QHBoxLayout;
  fileBar->setContentsMargins(kMargin, 0, kMargin, 0);
  btnNew = makeButton(tr("New"), "btnNew");
  btnOpen = makeButton(tr("Open"), "btnOpen");
  btnSave = makeButton(tr("Save"), "btnSave");
  btnSaveAs = makeButton(tr("Save As..."), "btnSaveAs");
  btnPreview = makeButton(tr("Preview"), "btnPreview");
  btnPreviewWithBlog = makeButton(tr("Preview with Blog"), "btnPreviewWithBlog");
  btnPreviewWithBlog->setToolTip(
      tr("Also renders the open blog's home page and newest article with this package"));
  for (QPushButton* b : {btnNew, btnOpen, btnSave, btnSaveAs, btnPreview, btnPreviewWithBlog})
    fileBar->addWidget(b);
  fileBar->addStretch();
  outer->addLayout(fileBar);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(kMargin, 0, kMargin, 0);
  auto* left = new QVBoxLayout;
  // These three lists run in parallel: entry i belongs to record i + 1. The tooltip lists begin
  // with an empty text because the default layout has neither Reset nor Clear.
  static const char* const kRecords[] = {"Default Layout", "Home Page",     "Archive Index",
                                         "Archive Entries", "Article Pages", "Static Pages"};
  static const char* const kHintNames[] = {"", "Home Page", "Archive Index", "Archive Entry",
                                           "Article", "Static"};
  static const char* const kClearNames[] = {"", "Home Page", "Archive Index", "Archive Entries",
                                            "Article", "Static"};
  for (int i = 0; i < 6; ++i) {
    auto* row = new QHBoxLayout;
    btnRecord[i] = makeButton(tr(kRecords[i]), "btnRecord");
    // Replaces the shared name given by makeButton, so the six buttons are found as btnRecord1 to
    // btnRecord6.
    btnRecord[i]->setObjectName(QString("btnRecord%1").arg(i + 1));
    row->addWidget(btnRecord[i], 1);
    if (i > 0) {
      btnReset[i] = makeButton(tr("Reset"), "btnReset");
      btnReset[i]->setObjectName(QString("btnReset%1").arg(i + 1));
      btnReset[i]->setToolTip(QString("Reset %1 template to Default template").arg(kHintNames[i]));
      btnClear[i] = makeButton(tr("Clear"), "btnClear");
      btnClear[i]->setObjectName(QString("btnClear%1").arg(i + 1));
      btnClear[i]->setToolTip(QString("Clear %1 template").arg(kClearNames[i]));
      for (QPushButton* b : {btnReset[i], btnClear[i]}) row->addWidget(b);
    } else {
      // Two buttons that hold the room the other rows' Reset and Clear take, unseen, so
      // that the record buttons line up at any font.
      for (const QString& caption : {tr("Reset"), tr("Clear")}) {
        auto* room = makeButton(caption, "btnRoom");
        QSizePolicy keep = room->sizePolicy();
        // Without this flag a layout treats a hidden widget as absent and gives its room away.
        keep.setRetainSizeWhenHidden(true);
        room->setSizePolicy(keep);
        room->hide();
        row->addWidget(room);
      }
    }
    left->addLayout(row);
    // The handlers run long after the loop has ended, so they capture this copy of the number by
    // value.
    const int n = i + 1;
    connect(btnRecord[i], &QPushButton::clicked, this, [this, n] { run([this, n] { editor_.recordButton(n); }); });
    // Relies on btnReset[0] being null, since the first row makes no such button.
    if (btnReset[i]) {
      connect(btnReset[i], &QPushButton::clicked, this, [this, n] { run([this, n] { editor_.reset(n); }); });
      connect(btnClear[i], &QPushButton::clicked, this, [this, n] { run([this, n] { editor_.clear(n); }); });
    }
  }
  left->addSpacing(kMargin);
  btnDescription = makeButton(tr("Description"), "btnDescription");
  btnImagesAndFiles = makeButton(tr("Images and Files"), "btnImagesAndFiles");
  btnStyleSheet = makeButton(tr("Style Sheet"), "btnStyleSheet");
  btnStyleSheet->setToolTip(tr("Edit the package's attached style sheets (.css) as text"));
  left->addWidget(btnDescription);
  left->addWidget(btnImagesAndFiles);
  left->addWidget(btnStyleSheet);
  left->addStretch();
  body->addLayout(left);

  pages = new QStackedWidget(this);
  pages->setObjectName("pages");
  // The order fixes the page numbers 0 to 3 that refresh() selects; a page put in between shifts
  // them.
  pages->addWidget(buildSlicesPage());
  pages->addWidget(buildDescriptionPage());
  pages->addWidget(buildFilesPage());
  pages->addWidget(buildStyleSheetPage());
  body->addWidget(pages, 1);
  outer->addLayout(body, 1);

  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  lblStatus->setFrameShape(QFrame::StyledPanel);
  lblStatus->setContentsMargins(4, 2, 4, 2);
  outer->addWidget(lblStatus);

  connect(btnHelp, &QPushButton::clicked, this,
          [this] { desk_->openHelpTopic("PackageTemplates", this); });
  // Leads to closeEvent(), so the save question is asked here as well.
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(btnNew, &QPushButton::clicked, this, [this] { run([this] { editor_.newPackage(); }); });
  connect(btnOpen, &QPushButton::clicked, this, [this] { run([this] { editor_.open(); }); });
  connect(btnSave, &QPushButton::clicked, this, [this] { run([this] { editor_.save(); }); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { run([this] { editor_.saveAs(); }); });
  // Not through run(): the preview goes on after the click returns, and preview() refreshes the
  // window at its start and its end.
  connect(btnPreview, &QPushButton::clicked, this, [this] { preview(false); });
  connect(btnPreviewWithBlog, &QPushButton::clicked, this, [this] { preview(true); });
  connect(btnDescription, &QPushButton::clicked, this, [this] { run([this] { editor_.descriptionButton(); }); });
  connect(btnImagesAndFiles, &QPushButton::clicked, this, [this] { run([this] { editor_.filesButton(); }); });
  connect(btnStyleSheet, &QPushButton::clicked, this, [this] { run([this] { editor_.styleSheetButton(); }); });
  // The three file buttons are made by buildFilesPage(), so these connections have to come after
  // the pages are built.
  connect(btnAddFile, &QPushButton::clicked, this, [this] { run([this] { editor_.addFile(); }); });
  // The list row serves as the index into editor_.files(), because refresh() fills the list in
  // that order. It is -1 when no row is current, and the editor receives it as such.
  connect(btnRemoveFile, &QPushButton::clicked, this,
          [this] { run([this] { editor_.removeFile(lbFiles->currentRow()); }); });
  connect(btnExtractFile, &QPushButton::clicked, this,
          [this] { run([this] { editor_.extractFile(lbFiles->currentRow()); }); });
}

QWidget* TTemplatePackagerForm::buildSlicesPage() {
  tabSlices = new QTabWidget(this);
  tabSlices->setObjectName("tabSlices");
  static const char* const kSlices[] = {"Start of Page", "Article",      "Before Entries",
                                        "Each Entry",    "After Entries", "End of Page"};
  for (int i = 0; i < 6; ++i) {
    // The editor and InsertItems count slices from 1, the widget arrays from 0.
    const int sliceNo = i + 1;
    auto* tab = new QWidget(tabSlices);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* row = new QHBoxLayout;
    // One label is enough for all six tabs, so it is made on the first; refresh() sets its text.
    if (i == 0) {
      lblRecord = new QLabel(tab);
      lblRecord->setObjectName("lblRecord");
      // Names the template at hand: no caption of the field below it.
      KeepOwnCaptions(lblRecord);
      QFont bold = lblRecord->font();
      bold.setBold(true);
      lblRecord->setFont(bold);
      row->addWidget(lblRecord);
    }
    row->addStretch();
    cbInsert[i] = new QComboBox(tab);
    cbInsert[i]->setObjectName(QString("cbInsert%1").arg(sliceNo));
    for (const std::string& item : lark::InsertItems(sliceNo)) cbInsert[i]->addItem(ToQ(item));
    btnInsert[i] = new QPushButton(tr("Insert"), tab);
    btnInsert[i]->setObjectName(QString("btnInsert%1").arg(sliceNo));
    btnInsert[i]->setAutoDefault(false);
    row->addWidget(cbInsert[i]);
    row->addWidget(btnInsert[i]);
    layout->addLayout(row);
    memSlice[i] = new QPlainTextEdit(tab);
    memSlice[i]->setObjectName(QString("memSlice%1").arg(sliceNo));
    memSlice[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
    new SliceHighlighter(memSlice[i]->document());
    layout->addWidget(memSlice[i], 1);
    tabSlices->addTab(tab, tr(kSlices[i]));
    // Each change goes to the editor at once, with CR LF restored. The guard stops refresh() from
    // writing its own text back.
    connect(memSlice[i], &QPlainTextEdit::textChanged, this, [this, i, sliceNo] {
      if (!refreshing_) editor_.setSliceText(sliceNo, FromEditor(memSlice[i]->toPlainText()));
    });
    connect(btnInsert[i], &QPushButton::clicked, this, [this, sliceNo] { insertItem(sliceNo); });
  }
  // Connected after the loop because adding the first tab already changes the current one. The tab
  // at index 3 is reported as slice 4.
  connect(tabSlices, &QTabWidget::currentChanged, this, [this](int index) {
    if (!refreshing_) editor_.setSliceTab(index + 1);
  });
  return tabSlices;
}

QWidget* TTemplatePackagerForm::buildDescriptionPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(new QLabel(tr("Enter a Description for your Template Package"), page));
  memDescription = new QPlainTextEdit(page);
  memDescription->setObjectName("memDescription");
  layout->addWidget(memDescription, 1);
  connect(memDescription, &QPlainTextEdit::textChanged, this, [this] {
    if (!refreshing_) editor_.setDescription(FromEditor(memDescription->toPlainText()));
  });
  return page;
}

// Makes the list and its buttons; refresh() fills the list from the editor.
QWidget* TTemplatePackagerForm::buildFilesPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(new QLabel(tr("Add Images and Extra Files to the Template Package"), page));
  auto* row = new QHBoxLayout;
  lbFiles = new QListWidget(page);
  lbFiles->setObjectName("lbFiles");
  row->addWidget(lbFiles, 1);
  auto* buttons = new QVBoxLayout;
  btnAddFile = new QPushButton(tr("Add File"), page);
  btnExtractFile = new QPushButton(tr("Extract File"), page);
  btnRemoveFile = new QPushButton(tr("Remove File"), page);
  btnAddFile->setObjectName("btnAddFile");
  btnExtractFile->setObjectName("btnExtractFile");
  btnRemoveFile->setObjectName("btnRemoveFile");
  for (QPushButton* b : {btnAddFile, btnExtractFile, btnRemoveFile}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  row->addLayout(buttons);
  layout->addLayout(row, 1);
  return page;
}

QWidget* TTemplatePackagerForm::buildStyleSheetPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Style sheet of the package:"), page));
  // Each item carries its file's index in editor_.files() as data, since the box lists style
  // sheets and skips the other attached files.
  cbStyleSheet = new QComboBox(page);
  cbStyleSheet->setObjectName("cbStyleSheet");
  row->addWidget(cbStyleSheet, 1);
  layout->addLayout(row);
  lblNoStyleSheet = new QLabel(
      tr("This package has no style sheet. Attach a .css file under \"Images and Files\" to edit it here."), page);
  lblNoStyleSheet->setObjectName("lblNoStyleSheet");
  lblNoStyleSheet->setWordWrap(true);
  layout->addWidget(lblNoStyleSheet);
  memStyleSheet = new QPlainTextEdit(page);
  memStyleSheet->setObjectName("memStyleSheet");
  memStyleSheet->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(memStyleSheet, 1);
  // Choosing another sheet changes what is shown and nothing in the package, so no full refresh()
  // is needed.
  connect(cbStyleSheet, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    if (!refreshing_) showStyleSheet();
  });
  connect(memStyleSheet, &QPlainTextEdit::textChanged, this, [this] {
    // With no sheet chosen there is no attached file to write to.
    if (refreshing_ || shownSheet() < 0) return;
    QString text = memStyleSheet->toPlainText();
    // Unlike the slices, a sheet keeps its own kind of line break: CR LF is put back if the file
    // had it, and a sheet with LF alone stays so.
    if (sheetCrLf_) text.replace("\n", "\r\n");
    editor_.setAttachedBytes(shownSheet(), FromQ(text));
  });
  return page;
}

// Gives the file's index, not the position in the box: if the fourth attached file is the first
// style sheet, position 0 yields 3. It yields -1 when nothing is chosen.
int TTemplatePackagerForm::shownSheet() const {
  return cbStyleSheet->currentIndex() >= 0 ? cbStyleSheet->currentData().toInt() : -1;
}

void TTemplatePackagerForm::showStyleSheet() {
  // Called both from refresh(), with the flag already set, and from the box's handler, with it
  // clear. Restoring the old value keeps the rest of refresh() guarded; plain false would not.
  const bool was = refreshing_;
  refreshing_ = true;
  const std::optional<std::string> bytes = editor_.attachedBytes(shownSheet());
  // A single CR LF anywhere makes the whole sheet count as CR LF when it is written back.
  sheetCrLf_ = bytes && bytes->find("\r\n") != std::string::npos;
  QString shown = bytes ? ToQ(*bytes) : QString();
  shown.replace("\r\n", "\n");
  if (memStyleSheet->toPlainText() != shown) memStyleSheet->setPlainText(shown);
  // Without bytes the field is emptied above and disabled here, so nothing can be typed that has
  // no file.
  memStyleSheet->setEnabled(bytes.has_value());
  refreshing_ = was;
}

void TTemplatePackagerForm::applyGeometry() {
  // The entry editor's last place and size, as far as they fit the desktop.
  const WindowGeometry& g = desk_->settings().entry;
  QScreen* screen = QGuiApplication::primaryScreen();
  // The fixed size serves when Qt reports no primary screen.
  const QSize deskSize = screen ? screen->geometry().size() : QSize(1024, 768);
  QPoint at = pos();
  QSize size = sizeHint().expandedTo(QSize(600, 400));
  // A saved place outside the desktop is ignored for that direction, and the window keeps its
  // present position there.
  if (g.top >= 0 && g.top < deskSize.height()) at.setY(g.top);
  if (g.left >= 0 && g.left < deskSize.width()) at.setX(g.left);
  // Saved sizes are raised to at least 600 by 400, then used if smaller than the desktop. On 1920
  // by 1080, a saved 500 by 1200 gives width 600, while the height 1200 does not fit and the one
  // from sizeHint() stays.
  const int height = std::max(g.height, 400);
  const int width = std::max(g.width, 600);
  if (height < deskSize.height()) size.setHeight(height);
  if (width < deskSize.width()) size.setWidth(width);
  move(at);
  resize(size);
  if (g.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

// ---- Binding --------------------------------------------------------------------------

void TTemplatePackagerForm::refresh() {
  // Filling the widgets fires the same signals as the user's actions. Without the flag, the
  // handlers would send half-updated contents back to the editor.
  refreshing_ = true;
  for (int s = 1; s <= 6; ++s) SetEditorText(memSlice[s - 1], editor_.sliceText(s));
  SetEditorText(memDescription, editor_.description());
  lblRecord->setText(ToQ(editor_.recordLabel()));
  switch (editor_.page()) {
    case PackageEditor::Page::Slices: pages->setCurrentIndex(0); break;
    case PackageEditor::Page::Description: pages->setCurrentIndex(1); break;
    case PackageEditor::Page::Files: pages->setCurrentIndex(2); break;
    case PackageEditor::Page::StyleSheet: pages->setCurrentIndex(3); break;
  }
  // Read before clear(), which drops the items and their data.
  const int sheet = shownSheet();
  cbStyleSheet->clear();
  for (int index : editor_.styleSheets())
    cbStyleSheet->addItem(ToQ(editor_.files()[static_cast<std::size_t>(index)].name), index);
  // The sheet is looked up again by file index. If files 1 and 3 are sheets and file 1 is removed,
  // the remaining sheet moves to index 2; looking for 1 finds nothing, and the first item is
  // chosen. With no sheets at all the choice is -1.
  const int again = cbStyleSheet->findData(sheet);
  cbStyleSheet->setCurrentIndex(again >= 0 ? again : (cbStyleSheet->count() > 0 ? 0 : -1));
  lblNoStyleSheet->setVisible(cbStyleSheet->count() == 0);
  // Called directly because the box's own handler does nothing while refreshing_ is set.
  showStyleSheet();
  tabSlices->setCurrentIndex(editor_.sliceTab() - 1);
  lblStatus->setText(ToQ(editor_.statusLine()));
  // Kept over the rebuilding of the list. If the last row was removed, the number no longer fits
  // and no row is chosen again.
  const int row = lbFiles->currentRow();
  lbFiles->clear();
  for (const PackageEditor::FileEntry& f : editor_.files()) lbFiles->addItem(ToQ(f.name));
  if (row >= 0 && row < lbFiles->count()) lbFiles->setCurrentRow(row);
  btnPreview->setEnabled(!jobs_->busy());
  // Also needs an open blog, which setBlog() supplies.
  btnPreviewWithBlog->setEnabled(!jobs_->busy() && blog_);
  refreshing_ = false;
}

// Any command may change texts, files, page and status together, so the whole window is refreshed
// after it. If the command throws, the refresh is skipped.
void TTemplatePackagerForm::run(const std::function<void()>& command) {
  command();
  refresh();
}

void TTemplatePackagerForm::insertItem(int sliceNo) {
  QPlainTextEdit* memo = memSlice[sliceNo - 1];
  const QString item = cbInsert[sliceNo - 1]->currentText();
  QTextCursor cursor = memo->textCursor();
  const QString text = memo->toPlainText();
  // The model counts bytes of its own text (CR LF line breaks); the editor counts
  // UTF-16 units of LF text.
  auto modelOffset = [&text](int pos) { return FromEditor(text.left(pos)).size(); };
  std::size_t caret = 0;
  // When the editor refuses the item, caret and window stay as they were. Otherwise caret receives
  // the place for the cursor, in the model's bytes.
  if (!editor_.insertItem(sliceNo, FromQ(item), modelOffset(cursor.selectionStart()),
                          modelOffset(cursor.selectionEnd()), &caret))
    return;
  // Must come before the cursor is placed, because setting the new text moves the cursor to the
  // start.
  refresh();
  cursor = memo->textCursor();
  // The way back from bytes to editor units: the model's text up to the caret is converted and
  // measured, so caret 3 in "a\r\nb" becomes position 2.
  cursor.setPosition(static_cast<int>(ToEditor(editor_.sliceText(sliceNo).substr(0, caret)).size()));
  memo->setTextCursor(cursor);
  memo->setFocus();
}

void TTemplatePackagerForm::openPackage(const fs::path& path) {
  // run() calls the function before it returns, so capturing the path by reference is enough.
  run([this, &path] { editor_.openPath(path); });
}

// The pointer is kept, not the blog, so the blog must outlive its use here and in a running
// preview. Null turns "Preview with Blog" off.
void TTemplatePackagerForm::setBlog(lark::BlogDb* blog) {
  blog_ = blog;
  refresh();
}

void TTemplatePackagerForm::preview(bool withBlog) {
  // Tested here as well as in refresh(), so a call that does not come from an enabled button has
  // no effect either.
  if (jobs_->busy() || (withBlog && !blog_)) return;
  // Comes before lines() is copied. The job then works on these copies, and edits made while it
  // runs do not reach it.
  editor_.store();
  const std::vector<std::string> lines = editor_.lines();
  const fs::path name = editor_.fileName();
  const fs::path folder = programFolder_;
  lark::BlogDb* blog = withBlog ? blog_ : nullptr;
  // Carries the result from the job to the end handler. Both hold a share of it, since this method
  // has returned by the time they finish.
  auto shown = std::make_shared<fs::path>();
  const bool started = jobs_->start(
      "Preview",
      [lines, name, folder, blog, shown](lark::JobContext& job) {
        *shown = lark::BuildTemplatePreview(lines, name, folder, job.status, job.prompt);
        // The blog's pages go into the same folder as the sample pages, and the blog's home page
        // becomes the one to open. If the sample preview gave no index, this step is left out.
        if (blog && !shown->empty())
          *shown = lark::BuildBlogPreview(*blog, lines, shown->parent_path(), job).home;
      },
      [this, shown](bool ok) {
        // A preview whose folder could not be made has said so already.
        if (ok && !shown->empty())
          lark::OpenTemplatePreview(*shown, prompt_, [this](const fs::path& file) {
            openUrl(QUrl::fromLocalFile(PathToQ(file)));
          });
        // Runs after success and failure alike, so that the preview buttons are set anew from the
        // state of the job.
        refresh();
        emit previewFinished();
      });
  // Shows the buttons as disabled while the job is running.
  if (started) refresh();
}

// ---- Closing --------------------------------------------------------------------------

void TTemplatePackagerForm::closeEvent(QCloseEvent* event) {
  // The preview's job writes into the program folder; it ends before the window does.
  jobs_->waitForIdle();
  // False means that the window must stay open. It is refreshed then, as answering the question
  // may have changed the editor's state.
  if (!editor_.closeQuery()) {
    refresh();
    event->ignore();
    return;
  }
  event->accept();
  // Not QDialog::closeEvent: it would call reject(), which asks again.
  done(QDialog::Accepted);
}

void TTemplatePackagerForm::reject() {
  // Escape closes as "Close" does, with the save question.
  close();
}

// ---- File questions -------------------------------------------------------------------

fs::path TTemplatePackagerForm::choosePackageToOpen(const fs::path& start) {
  return QToPath(chooseOpenFile(tr("Open Template Package"), kPackageFilter, PathToQ(start)));
}

fs::path TTemplatePackagerForm::choosePackageToSave(const fs::path& start) {
  // Offers no name, but adds "tem" to one typed without an extension.
  return QToPath(chooseSaveFile(tr("Save Template Package As"), kPackageFilter, PathToQ(start), {}, "tem"));
}

fs::path TTemplatePackagerForm::chooseFileToAttach(const fs::path& start) {
  return QToPath(chooseOpenFile(tr("Add File"), kAttachFilter, PathToQ(start)));
}

fs::path TTemplatePackagerForm::chooseExtractTarget(const fs::path& start, const std::string& name) {
  // Has neither filter nor suffix, as an attached file may be of any type. An empty name leaves
  // the dialog without a suggestion.
  return QToPath(chooseSaveFile(tr("Extract File"), {}, PathToQ(start), ToQ(name), {}));
}

}  // namespace lark::desk
