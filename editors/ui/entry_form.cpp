/*
 * Edits one blog entry, or a category in the same window with the entry's rows hidden. The caller
 * sets the mode, loads a record, may hand over a recovery copy, runs the dialog and reads the
 * record back if myBlogResult says Accepted, in the order editRecord shows. initial_ is a snapshot
 * read back from the boxes on loading; cancelling and the recovery copy compare against it. Typing
 * restarts timers for the paragraph check, picture strip and preview. Saving ends the dialog and
 * leaves storing to the caller, while changing the formatting saves the blog's options at once.
 */
#include "editors/ui/entry_form.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editors/ui/history_form.h"
#include "generator/held_entries.h"
#include "store/blog_db.h"

#include "widgets/desk_context.h"
#include "widgets/font_description.h"
#include "widgets/text_fit.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/qt_text.h"
#include "editors/ui/editor_env.h"
#include "editors/ui/get_cat.h"
#include "editors/ui/get_file.h"
#include "editors/ui/get_pict.h"
#include "editors/ui/html_bar.h"
#include "editors/ui/wqDateEdit.h"
#include "editors/ui/wqTimeEdit.h"
#include "base/text.h"
#include "editors/page_name_slug.h"
#include "editors/picture_refs.h"
#include "editors/picture_tag.h"
#include "editors/ui/entry_pictures.h"
#include "editors/ui/entry_text_edit.h"
#include "editors/ui/record_commands.h"
#include "store/stored_files.h"
#include "editors/paragraph_check.h"
#include "generator/entry_text.h"
#include "store/blog_db.h"
#include "store/page_names.h"
#include "store/recovery.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {

// A label's position is the page type stored for it: index 0 is "Blog Entry", index 7 "Free Format
// Page". Reordering the labels would show existing entries under another type and save them so.
const char* const kEntryTypes[] = {"Blog Entry",  "Article Page",        "Static Page",
                                   "Hidden Page", "Home Page",           "Recent Entries Page",
                                   "Redirect page", "Free Format Page"};
// Must equal the number of labels above: setMyBlogRec treats a stored type from this value upwards
// as unknown.
constexpr int kEntryTypeCount = 8;

QPlainTextEdit* Memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  // Tab moves to the next field instead of typing a tab character.
  m->setTabChangesFocus(true);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

// A maxLength of 0 keeps Qt's own limit. With a limit set, a longer text put into the box is cut
// to it, which is one reason why initial_ is read back from the boxes.
QLineEdit* Line(QWidget* parent, const char* name, int maxLength = 0) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

// The entry's small buttons ("...", "X") are as narrow as their text allows.
QPushButton* Button(QWidget* parent, const char* name, const QString& text,
                    const QString& hint = {}) {
  auto* b = new CompactButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

std::string Std(const QString& s) { return s.toStdString(); }

}  // namespace

// Brings stored line ends to the single "\n" the boxes use. The pair has to go first: were a lone
// "\r" replaced before it, "a\r\nb" would become "a\n\nb" and gain an empty line.
QString TextForBox(const std::string& stored) {
  QString s = QString::fromStdString(stored);
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

// Expects text out of a box, where a line ends in "\n" alone: "a\nb" gives "a\r\nb". A text that
// already had "\r\n" would come out with "\r\r\n". A stored lone "\n" therefore returns as "\r\n"
// even when nobody typed.
std::string TextFromBox(const QString& shown) {
  QString s = shown;
  s.replace("\n", "\r\n");
  return s.toStdString();
}

// Decides whether the page name box is open for a type and whether save keeps the name. An index
// of -1, no type selected, counts as having none.
bool HasPageName(int pageType) {
  switch (pageType) {
    case kArticlePage:
    case kStaticPage:
    case kHiddenPage:
    case kRedirectPage:
    case kFreeFormatPage: return true;
    default: return false;
  }
}

TBlogEntryForm::TBlogEntryForm(EditorEnv& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName("BlogEntryForm");
  setWindowTitle(tr("Blog Entry"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // The widgets must exist before fonts are applied, and the fonts must be set before the
  // geometry, whose least size is worked out from them.
  build();
  applyFonts();
  applyGeometry();
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setObjectName("recoveryTimer");
  // This timer repeats, unlike the others of the form, and is not started here: showEvent or
  // setRecovery does that once there is a copy to write to.
  recoveryTimer_->setInterval(kRecoveryIntervalMs);
  connect(recoveryTimer_, &QTimer::timeout, this, &TBlogEntryForm::saveRecoveryCopy);
  connect(pcEntry, &QTabWidget::currentChanged, this, &TBlogEntryForm::saveRecoveryCopy);
  paragraphCheck_ = new QTimer(this);
  paragraphCheck_->setSingleShot(true);
  paragraphCheck_->setInterval(300);
  connect(paragraphCheck_, &QTimer::timeout, this, &TBlogEntryForm::checkParagraphs);
  // Typing restarts the 300 ms wait, so the text is examined once after a burst and not at each
  // key. After the offer has been made, or under another format, the timer is left alone.
  connect(edText, &QPlainTextEdit::textChanged, this, [this] {
    if (!formatOffered_ && format_ == static_cast<int>(EntryFormat::OwnHtml)) paragraphCheck_->start();
  });
  showFormat(env_.records.blog.isOpen() ? env_.records.blog.options().HtmlFormatting : 0);

  // The shortcuts click the buttons instead of calling the slots, so they share the buttons' path
  // and do nothing while a button is disabled.
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, btnSave, &QPushButton::click);
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, btnHelp, &QPushButton::click);
  GiveMnemonics(this);
}

TBlogEntryForm::~TBlogEntryForm() = default;

// Creates the widgets page by page and connects them. The order matters where one part takes
// another: the HTML bar is given edText, and the hooks and connections further down need both.
void TBlogEntryForm::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  pnlTitle = new TiledTitleBar(QString(), this);
  pnlTitle->followBackground(*env_.desk);
  pnlTitle->setObjectName("pnlTitle");
  lblTitle = new QLabel(tr("Blog Entry"), pnlTitle);
  lblTitle->setObjectName("lblTitle");
  QFont bold = lblTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  lblTitle->setFont(bold);
  lblTitle->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  pnlTitle->setLeftWidget(lblTitle);
  btnHelp = pnlTitle->addButton(tr("Help"), "btnHelp");
  btnHistory = pnlTitle->addButton(tr("History"), "btnHistory");
  btnHistory->setToolTip(tr("The versions this entry's saves kept, to compare and restore"));
  btnPreview = pnlTitle->addButton(tr("Preview"), "btnPreview");
  btnPreview->setToolTip(tr("Shows this entry's page as it is now, without saving it"));
  // Looked at once, while the form is built, so previewEntry has to be set in the environment
  // before the form is created.
  btnPreview->setVisible(static_cast<bool>(env_.previewEntry));
  btnCancel = pnlTitle->addButton(tr("Cancel"), "btnCancel");
  btnSave = pnlTitle->addButton(tr("Save"), "btnSave");
  for (QPushButton* b : {btnHelp, btnHistory, btnPreview, btnCancel, btnSave}) b->setAutoDefault(false);
  outer->addWidget(pnlTitle);

  pcEntry = new QTabWidget(this);
  pcEntry->setObjectName("pcEntry");
  outer->addWidget(pcEntry, 1);

  // "Basic Entry": the text fills what the rows anchored at the bottom leave.
  auto* basic = new QWidget;
  auto* b = new QVBoxLayout(basic);
  b->setContentsMargins(8, 8, 8, 8);
  b->setSpacing(4);
  b->addWidget(new QLabel(tr("Title"), basic));
  edTitle = Line(basic, "edTitle", 250);
  b->addWidget(edTitle);
  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(new QLabel(tr("Entry"), basic));
  entryRow->addStretch(1);
  lblFormatting = new QLabel(basic);
  lblFormatting->setObjectName("lblFormatting");
  lblFormatting->setToolTip(tr("Set in Advanced Options, \"Formatting of Entries\""));
  entryRow->addWidget(lblFormatting);
  b->addLayout(entryRow);
  entryText_ = new EntryTextEdit(basic);
  entryText_->setObjectName("edText");
  entryText_->setTabChangesFocus(true);
  entryText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Both members point to the same widget: entryText_ gives access to the file drop hook, edText
  // is used wherever a plain text box is enough.
  edText = entryText_;
  edText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  b->addWidget(edText, 1);
  // The strip gets a function and not a path, so the blog's file is looked up when it is asked
  // for.
  pnlEntryPictures = new EntryPictureStrip(env_.thumbnails(), [this] { return env_.blogFile(); }, basic);
  b->addWidget(pnlEntryPictures);

  pnlFormattingOffer = new QFrame(basic);
  pnlFormattingOffer->setObjectName("pnlFormattingOffer");
  static_cast<QFrame*>(pnlFormattingOffer)->setFrameShape(QFrame::StyledPanel);
  auto* offerRows = new QVBoxLayout(pnlFormattingOffer);
  auto* offer = new QHBoxLayout;
  auto* offerText = new QLabel(
      tr("Blank lines set this entry's paragraphs apart, but with \"I will enter my own HTML code.\" "
         "its page shows them as one paragraph. Format this blog's entries another way?"),
      pnlFormattingOffer);
  offerText->setObjectName("lblFormattingOffer");
  offerText->setWordWrap(true);
  offerRows->addWidget(offerText);
  offerRows->addLayout(offer);
  offer->addStretch(1);
  btnUseLineBreaks = new QPushButton(tr("&Line Breaks"), pnlFormattingOffer);
  btnUseLineBreaks->setObjectName("btnUseLineBreaks");
  btnUseLineBreaks->setToolTip(tr("\"Larkpage will try to format each entry.\": blank lines become paragraphs"));
  btnUseMarkdown = new QPushButton(tr("&Markdown"), pnlFormattingOffer);
  btnUseMarkdown->setObjectName("btnUseMarkdown");
  btnUseMarkdown->setToolTip(tr("\"I will write Markdown.\""));
  btnKeepOwnHtml = new QPushButton(tr("&Keep HTML"), pnlFormattingOffer);
  btnKeepOwnHtml->setObjectName("btnKeepOwnHtml");
  for (QPushButton* button : {btnUseLineBreaks, btnUseMarkdown, btnKeepOwnHtml}) {
    button->setAutoDefault(false);
    offer->addWidget(button);
  }
  // Hidden until checkParagraphs finds a text that the offer applies to.
  pnlFormattingOffer->hide();
  b->addWidget(pnlFormattingOffer);
  htmlBar_ = new HtmlBar(edText, basic);
  b->addSpacing(4);
  b->addWidget(htmlBar_);
  b->addSpacing(4);

  auto* dateRow = new QHBoxLayout;
  lblDate = new QLabel(tr("Date"), basic);
  edDate = new TwqDateEdit(basic);
  edDate->setObjectName("edDate");
  btnDateCalendar = new QToolButton(basic);
  btnDateCalendar->setObjectName("btnDateCalendar");
  btnDateCalendar->setArrowType(Qt::DownArrow);
  btnDateCalendar->setToolTip(tr("Pick the date in a calendar (Alt+Down)"));
  btnDateCalendar->setFocusPolicy(Qt::NoFocus);
  // As tall as the date beside it, whatever the font.
  btnDateCalendar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  connect(btnDateCalendar, &QToolButton::clicked, this, [this] { edDate->showCalendar(edDate); });
  lblTime = new QLabel(tr("Time"), basic);
  edTime = new TwqTimeEdit(basic);
  edTime->setObjectName("edTime");
  lblCategory = new QLabel(tr("Category"), basic);
  // As wide as the category's title, so that a short title is never cut.
  auto* category = new FittedLineEdit(basic);
  category->setObjectName("cbCategory");
  category->setSample("Category");
  cbCategory = category;
  // The box just shows a title. The chosen category is the key in keys_, which is what myBlogRec
  // reads, so typing here would have no effect on the record.
  cbCategory->setReadOnly(true);
  cbCategory->setFocusPolicy(Qt::NoFocus);
  btnCategory = Button(basic, "btnCategory", "...", tr("Select a Category for this Entry"));
  btnClearCategory =
      Button(basic, "btnClearCategory", "X", tr("Clear all Categories from this Entry"));
  lblCategory2 = new QLabel("2)", basic);
  btnAlternateCategory2 =
      Button(basic, "btnAlternateCategory2", "...", tr("Click to select an alternate category"));
  lblCategory3 = new QLabel("3)", basic);
  btnAlternateCategory3 =
      Button(basic, "btnAlternateCategory3", "...", tr("Click to select an alternate category"));
  // The formatting line says which formatting the blog uses; these buttons show the
  // alternate categories' titles.
  KeepOwnCaptions(lblFormatting);
  // These captions are set by showCategory and may be titles of the blog, so the mnemonics given
  // at the end of the constructor must leave them as they are.
  KeepOwnCaptions(btnAlternateCategory2);
  KeepOwnCaptions(btnAlternateCategory3);
  for (QWidget* w : std::initializer_list<QWidget*>{lblDate, edDate, btnDateCalendar, lblTime, edTime, lblCategory})
    dateRow->addWidget(w);
  dateRow->addWidget(cbCategory, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{btnCategory, btnClearCategory, lblCategory2,
                                                    btnAlternateCategory2, lblCategory3,
                                                    btnAlternateCategory3})
    dateRow->addWidget(w);
  b->addLayout(dateRow);
  lblHeld = new QLabel(tr("Scheduled: this entry stays off the site until its date and time."), basic);
  lblHeld->setObjectName("lblHeld");
  lblHeld->setVisible(false);
  b->addWidget(lblHeld);
  // Typing and loading both change these boxes, so the notice follows either way.
  connect(edDate, &QLineEdit::textChanged, this, [this] { showWhetherHeld(); });
  connect(edTime, &QLineEdit::textChanged, this, [this] { showWhetherHeld(); });
  b->addSpacing(4);

  auto* bottom = new QHBoxLayout;
  auto* urlPanel = new QGridLayout;
  lblURL = new QLabel(tr("Include a link to this URL"), basic);
  edURL = Line(basic, "edURL", 250);
  btnGoToCoolURL = Button(basic, "btnGoToCoolURL", "...");
  urlPanel->addWidget(lblURL, 0, 0, 1, 2);
  urlPanel->addWidget(edURL, 1, 0);
  urlPanel->addWidget(btnGoToCoolURL, 1, 1);
  auto* typePanel = new QGridLayout;
  lblEntryType = new QLabel(tr("Entry Type:"), basic);
  cbEntryType = new QComboBox(basic);
  cbEntryType->setObjectName("cbEntryType");
  for (const char* label : kEntryTypes) cbEntryType->addItem(tr(label));
  // Never narrower than its longest type, beside the page name and its button.
  cbEntryType->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  lblPageName = new QLabel(tr("Page Name:"), basic);
  // Wide enough for a name made from a title of a few words, whatever the font.
  auto* pageName = new FittedLineEdit(basic);
  pageName->setObjectName("edArticlePageName");
  pageName->setMaxLength(120);
  pageName->setSample("a-name-from-a-title-2");
  edArticlePageName = pageName;
  typePanel->addWidget(lblEntryType, 0, 0);
  typePanel->addWidget(cbEntryType, 1, 0);
  btnPageNameFromTitle = Button(basic, "btnPageNameFromTitle", tr("From Title"),
                                tr("Make a readable page name from the title, one no other page of the blog has"));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(edArticlePageName, 1);
  nameRow->addWidget(btnPageNameFromTitle);
  typePanel->addWidget(lblPageName, 0, 1);
  typePanel->addLayout(nameRow, 1, 1);
  bottom->addLayout(urlPanel, 1);
  bottom->addSpacing(8);
  bottom->addLayout(typePanel, 1);
  b->addLayout(bottom);
  pcEntry->addTab(basic, tr("Basic Entry"));

  auto* meta = new QWidget;
  auto* m = new QVBoxLayout(meta);
  m->setContentsMargins(8, 8, 8, 8);
  m->addWidget(new QLabel(tr("Keywords Meta Tag"), meta));
  edBlogKeywords = Line(meta, "edBlogKeywords", 250);
  m->addWidget(edBlogKeywords);
  m->addWidget(new QLabel(tr("Description Meta Tag"), meta));
  edBlogMetaDesc = Line(meta, "edBlogMetaDesc", 250);
  m->addWidget(edBlogMetaDesc);
  m->addWidget(new QLabel(tr("Article Teaser"), meta));
  memBlogTeaser = Memo(meta, "memBlogTeaser");
  m->addWidget(memBlogTeaser, 1);
  pcEntry->addTab(meta, tr("Meta Tags"));

  auto* side = new QWidget;
  auto* s = new QVBoxLayout(side);
  s->setContentsMargins(8, 8, 8, 8);
  s->addWidget(new QLabel(tr("Side Bar"), side));
  memBlogSidebar = Memo(side, "memBlogSidebar");
  s->addWidget(memBlogSidebar, 1);
  pcEntry->addTab(side, tr("Side Bar"));

  // Takes the member pointers by reference and fills them in, so one body builds both custom
  // pages; n picks the captions and the object names.
  auto custom = [this](int n, QLineEdit*& title, QPlainTextEdit*& text) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(new QLabel(tr("Custom Title %1").arg(n), page));
    title = Line(page, n == 1 ? "edBlogTitle1" : "edBlogTitle2", 250);
    l->addWidget(title);
    l->addWidget(new QLabel(tr("Custom Text %1").arg(n), page));
    text = Memo(page, n == 1 ? "memBlogExtra1" : "memBlogExtra2");
    l->addWidget(text, 1);
    pcEntry->addTab(page, tr("Custom Fields %1").arg(n));
  };
  custom(1, edBlogTitle1, memBlogExtra1);
  custom(2, edBlogTitle2, memBlogExtra2);
  pcEntry->setCurrentIndex(0);

  // Goes through env_ at each call, so a runDialog replaced after the form was built is still the
  // one used.
  htmlBar_->runDialog = [this](QDialog& d) { return env_.runDialog(d); };
  htmlBar_->pickPicture = [this] { return PickPicture(env_, this); };
  htmlBar_->pickFile = [this] { return PickFile(env_, this); };
  htmlBar_->prompt = &env_.records.prompt;
  // Asked for when needed instead of kept, so a change of the blog's options counts for the next
  // picture. Without an open blog the default applies: responsive tags off and no widths.
  htmlBar_->responsiveTagSettings = [this] {
    return env_.records.blog.isOpen() ? ResponsiveTagSettingsOf(env_.records.blog.options()) : ResponsiveTagSettings{};
  };
  // Finds the size of a picture whose name was typed, ignoring ASCII letter case. A name the blog
  // does not have, a closed blog or a row that is gone gives -1, -1, which the tag writer takes as
  // size unknown.
  htmlBar_->typedPictureSize = [this](const QString& name) -> std::pair<int, int> {
    auto found = pictureNames_.find(AsciiLower(FromQ(name)));
    if (found == pictureNames_.end() || !env_.records.blog.isOpen()) return {-1, -1};
    std::optional<PictureRow> row = ReadPictureRow(env_.records.blog, static_cast<int32_t>(found->second.first));
    if (!row) return {-1, -1};
    const QSize own = MeasuredPictureSize(env_, *row);
    return {own.width(), own.height()};
  };
  entryText_->filesDropped = [this](const QStringList& files) { dropPictures(files); };
  pictureScan_ = new QTimer(this);
  pictureScan_->setObjectName("pictureScan");
  pictureScan_->setSingleShot(true);
  pictureScan_->setInterval(250);
  connect(pictureScan_, &QTimer::timeout, this, &TBlogEntryForm::showEntryPictures);
  // Restarting the 250 ms timer at each change means that a burst of typing costs one scan, after
  // it has ended.
  connect(edText, &QPlainTextEdit::textChanged, pictureScan_, qOverload<>(&QTimer::start));
  // Selects the picture's reference in the text: the first setPosition drops the anchor at its
  // start, the second moves the cursor to its end and keeps the anchor. Both numbers count the
  // document's own positions, as showEntryPictures works them out.
  connect(pnlEntryPictures, &EntryPictureStrip::pictureChosen, this, [this](int offset, int length) {
    QTextCursor c = edText->textCursor();
    c.setPosition(offset);
    c.setPosition(offset + length, QTextCursor::KeepAnchor);
    edText->setTextCursor(c);
    edText->setFocus();
  });
  htmlBar_->mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
  htmlBar_->openHelpTopic = [this](const QString& topic, QWidget* parent) {
    env_.desk->openHelpTopic(topic, parent);
  };

  connect(btnSave, &QPushButton::clicked, this, &TBlogEntryForm::save);
  connect(btnHistory, &QPushButton::clicked, this, &TBlogEntryForm::showHistory);
  previewPause_ = new QTimer(this);
  previewPause_->setObjectName("previewPause");
  previewPause_->setSingleShot(true);
  previewPause_->setInterval(kPreviewPauseMs);
  connect(previewPause_, &QTimer::timeout, this, [this] {
    if (env_.refreshPreview) env_.refreshPreview(myBlogRec());
  });
  connect(btnPreview, &QPushButton::clicked, this, [this] {
    if (!env_.previewEntry) return;
    env_.previewEntry(myBlogRec());
    // From now on the preview follows the writing.
    if (env_.refreshPreview && !followingPreview_) {
      // The flag keeps these connections from being made again at the next Preview, which would
      // start the timer several times for one key. The title uses textEdited, which setText does
      // not trigger; the text uses textChanged, which also fires when it is set by code.
      followingPreview_ = true;
      connect(edTitle, &QLineEdit::textEdited, previewPause_, qOverload<>(&QTimer::start));
      connect(edText, &QPlainTextEdit::textChanged, previewPause_, qOverload<>(&QTimer::start));
    }
  });
  // The result is set first because reject may keep the window open when the person wants to go on
  // writing. A later Save then overwrites it with Accepted.
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    myBlogResult = DialogResult::Cancelled;
    reject();
  });
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    env_.desk->openHelpTopic(blogFunction_ == kCategoryMode ? "EntriesCategoryList" : "Entries", this);
  });
  connect(btnGoToCoolURL, &QPushButton::clicked, this, [this] {
    // An empty or one-character address is ignored.
    if (edURL->text().size() > 1) env_.openUrl(edURL->text());
  });
  // Qt sends activated when a person chooses, not when setCurrentIndex is called, so loading a
  // record never makes up a page name.
  connect(cbEntryType, qOverload<int>(&QComboBox::activated), this,
          &TBlogEntryForm::entryTypeChosen);
  // The number is the place in keys_: 0 the main category, 1 and 2 the alternates.
  connect(btnCategory, &QPushButton::clicked, this, [this] { chooseCategory(0); });
  connect(btnAlternateCategory2, &QPushButton::clicked, this, [this] { chooseCategory(1); });
  connect(btnAlternateCategory3, &QPushButton::clicked, this, [this] { chooseCategory(2); });
  connect(btnClearCategory, &QPushButton::clicked, this, &TBlogEntryForm::clearCategories);
  connect(btnPageNameFromTitle, &QPushButton::clicked, this, &TBlogEntryForm::pageNameFromTitle);
  connect(btnUseLineBreaks, &QPushButton::clicked, this,
          [this] { switchFormat(static_cast<int>(EntryFormat::LineBreaks)); });
  connect(btnUseMarkdown, &QPushButton::clicked, this,
          [this] { switchFormat(static_cast<int>(EntryFormat::Markdown)); });
  // Remembered in the program's settings under the blog's path, where checkParagraphs looks before
  // it offers again.
  connect(btnKeepOwnHtml, &QPushButton::clicked, this, [this] {
    if (env_.records.blog.isOpen()) NoteFormattingKept(env_.desk->settings(), env_.records.blog.path().string());
    pnlFormattingOffer->hide();
  });
}

// The window's font goes first, then the entry text font on the boxes named here. The boxes of the
// other tabs are not among them and stay with the window's font.
void TBlogEntryForm::applyFonts() {
  const ProgramSettings& settings = env_.desk->settings();
  DisplayFont form = DisplayFontOf(this);
  settings.fontForm.applyTo(form);
  ApplyDisplayFont(this, form);
  for (QWidget* w : std::initializer_list<QWidget*>{edTitle, edText, edDate, edTime, edURL,
                                                    cbEntryType, edArticlePageName}) {
    DisplayFont text = DisplayFontOf(w);
    settings.fontEntryText.applyTo(text);
    ApplyDisplayFont(w, text);
  }
}

// Runs again whenever the needs may have changed: a new font, the window being shown, the offer
// appearing. The offer's text is measured at the text box's width, taken as at least 400, less 24:
// beside a box 700 wide it gets the height it takes at 676.
void TBlogEntryForm::fitMinimumSize() {
  // The text area keeps room for a few lines in its font; the window is never smaller
  // than its rows need at the current fonts, nor than 600 x 400.
  const QFontMetrics text(edText->font());
  // With a line spacing of 17 and a frame of 1 this is 17 times kLeastTextLines, plus 2 for the
  // frame and 8 to spare.
  edText->setMinimumHeight(text.lineSpacing() * kLeastTextLines + 2 * edText->frameWidth() + 8);
  // A wrapped text counts in the least size only with the lines it takes at this width.
  if (auto* offer = pnlFormattingOffer->findChild<QLabel*>("lblFormattingOffer"); offer && pnlFormattingOffer->isVisibleTo(this))
    offer->setMinimumHeight(offer->heightForWidth(std::max(edText->width(), 400) - 24));
  // Without this the layout could answer with sizes it remembered from before the change.
  layout()->invalidate();
  // Width and height are compared separately: rows that need 640 x 380 give a least size of 640 x
  // 400.
  setMinimumSize(layout()->totalMinimumSize().expandedTo(QSize(600, 400)));
}

// A font change can arrive before build has made the layout and the heading, hence the layout
// test. The heading is reckoned from the window's font and not from its own: at 10 points it
// becomes 13 however often the event comes, where growing its own font would give 16.9 the second
// time.
void TBlogEntryForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::FontChange || !layout()) return;
  // The heading stays a size above the window's font, whichever that is.
  QFont heading = font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  lblTitle->setFont(heading);
  fitMinimumSize();
}

// Restores place and size from the settings, testing each part by itself, so that a top edge off
// the screen does not discard a usable left edge.
void TBlogEntryForm::applyGeometry() {
  const WindowGeometry& g = env_.desk->settings().entry;
  QScreen* screen = QGuiApplication::primaryScreen();
  // Stands in where Qt reports no screen.
  const QSize desk = screen ? screen->geometry().size() : QSize(1024, 768);
  QPoint at = pos();
  fitMinimumSize();
  // A place never kept (the settings file's defaults are smaller than the least size)
  // opens at a size to write in.
  const bool kept = g.width >= 600 && g.height >= 400;
  // On a 1024 x 768 screen a first opening is limited to 922 x 691, nine tenths of each side.
  QSize size = kept ? QSize(g.width, g.height) : kFirstSize.boundedTo(desk * 0.9);
  if (g.top >= 0 && g.top < desk.height()) at.setY(g.top);
  if (g.left >= 0 && g.left < desk.width()) at.setX(g.left);
  // A height or width that would fill the screen is replaced by the one the window has now.
  if (size.height() >= desk.height()) size.setHeight(this->size().height());
  if (size.width() >= desk.width()) size.setWidth(this->size().width());
  move(at);
  resize(size.expandedTo(minimumSize()));
  // Comes after move and resize, so that the window has an ordinary place and size to return to.
  if (g.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

// To be called before the record is loaded. The change goes one way: the entry's rows are hidden
// for a category and nothing here shows them again, so a form serves one mode.
void TBlogEntryForm::setMyBlogFunction(int mode) {
  blogFunction_ = mode;
  if (mode != kCategoryMode) return;
  // A category has no page of its own to show.
  btnPreview->hide();
  btnHistory->hide();
  lblTitle->setText(tr("Category Entry"));
  setWindowTitle(tr("Category Entry"));  // the task bar names what is being edited
  for (QWidget* w : std::initializer_list<QWidget*>{
           lblDate, edDate, btnDateCalendar, lblTime, edTime, lblCategory, cbCategory, btnCategory,
           btnClearCategory, lblCategory2, btnAlternateCategory2, lblCategory3,
           btnAlternateCategory3, lblURL, edURL, btnGoToCoolURL, lblEntryType, cbEntryType}) {
    w->hide();
    // Disabled as well as hidden, so that they take no input by another way.
    w->setEnabled(false);
  }
  setPageNameEnabled(true);
}

void TBlogEntryForm::showHistory() {
  // An entry not stored yet has no key, and so no versions to list.
  if (rec_.BlogKey <= 0) return;
  THistoryForm history(ListEntryVersions(env_.records.blog, rec_.BlogKey), TextFromBox(edText->toPlainText()), this);
  env_.runDialog(history);
  if (!history.chosen()) return;
  // What was typed before counts as the starting point still, so that leaving now asks
  // before the restored text is thrown away.
  const BlogRec started = initial_;
  BlogRec restored = history.chosen()->entry;
  // The restored record has to stay this entry: the key is set again in case the kept version
  // carries another.
  restored.BlogKey = rec_.BlogKey;
  setMyBlogRec(restored);
  // setMyBlogRec has just made the restored text the new snapshot; this puts the old one back.
  initial_ = started;
}

// Fills the boxes and everything derived from them. The keys are set before their titles are
// shown, and the snapshot is taken after the last box is filled, since a box filled later would
// count as a change by the person.
void TBlogEntryForm::setMyBlogRec(const BlogRec& rec) {
  rec_ = rec;
  edTitle->setText(ToQ(rec.BlogTitle));
  edText->setPlainText(TextForBox(rec.BlogText));
  edURL->setText(ToQ(rec.BlogCoolURL));
  edArticlePageName->setText(ToQ(rec.BlogPageName));
  edBlogKeywords->setText(ToQ(rec.BlogKeywords));
  edBlogMetaDesc->setText(ToQ(rec.BlogMetaDesc));
  memBlogTeaser->setPlainText(TextForBox(rec.BlogTeaser));
  memBlogSidebar->setPlainText(TextForBox(rec.BlogSidebar));
  edBlogTitle1->setText(ToQ(rec.BlogTitle1));
  edBlogTitle2->setText(ToQ(rec.BlogTitle2));
  memBlogExtra1->setPlainText(TextForBox(rec.BlogExtra1));
  memBlogExtra2->setPlainText(TextForBox(rec.BlogExtra2));

  const DateTime& t = rec.BlogDateTime;
  edDate->setDate(QDate(t.year, t.month, t.day));
  edTime->setTime(QTime(t.hour, t.minute, t.second));
  showWhetherHeld();

  // A type outside the list, 9 for example, selects nothing; myBlogRec then leaves the stored 9 in
  // place.
  const bool known = rec.BlogPageType >= 0 && rec.BlogPageType < kEntryTypeCount;
  cbEntryType->setCurrentIndex(known ? rec.BlogPageType : -1);
  setPageNameEnabled(HasPageName(rec.BlogPageType));

  keys_[0] = rec.BlogCategory;
  keys_[1] = rec.BlogCategory2;
  keys_[2] = rec.BlogCategory3;
  for (int which = 0; which < 3; ++which) showCategory(which);

  // Read back instead of copied from rec: line ends changed by the boxes or text cut to a limit
  // would otherwise look like typing, and closing an untouched entry would ask about discarding
  // changes.
  initial_ = myBlogRec();
  recoveryWritten_ = false;
  // A new entry has no history yet.
  btnHistory->setEnabled(rec.BlogKey > 0);
  checkParagraphs();
  // The names come first because the strip looks its pictures up in them. The direct call also
  // stops the scan that filling the text has started.
  readPictureNames();
  showEntryPictures();
}

// Starts from the loaded record, so that fields without a box, such as the key, come through
// unchanged. It alters nothing in the form and can be called at any moment, as the timers do.
BlogRec TBlogEntryForm::myBlogRec() {
  BlogRec r = rec_;
  r.BlogTitle = Std(edTitle->text());
  r.BlogText = TextFromBox(edText->toPlainText());
  r.BlogCoolURL = Std(edURL->text());
  r.BlogPageName = Std(edArticlePageName->text());
  r.BlogKeywords = Std(edBlogKeywords->text());
  r.BlogMetaDesc = Std(edBlogMetaDesc->text());
  r.BlogTeaser = TextFromBox(memBlogTeaser->toPlainText());
  r.BlogSidebar = TextFromBox(memBlogSidebar->toPlainText());
  r.BlogTitle1 = Std(edBlogTitle1->text());
  r.BlogTitle2 = Std(edBlogTitle2->text());
  r.BlogExtra1 = TextFromBox(memBlogExtra1->toPlainText());
  r.BlogExtra2 = TextFromBox(memBlogExtra2->toPlainText());
  const QDate d = edDate->Date();
  const QTime t = edTime->Time();
  r.BlogDateTime = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
  // A type the list does not know passes through unchanged.
  if (cbEntryType->currentIndex() >= 0) r.BlogPageType = cbEntryType->currentIndex();
  r.BlogCategory = keys_[0];
  r.BlogCategory2 = keys_[1];
  r.BlogCategory3 = keys_[2];
  return r;
}

// While the date or time is half typed and not valid the notice stays hidden. The options are
// asked for after the blog is known to be open, and the present moment comes from the record
// context's clock.
void TBlogEntryForm::showWhetherHeld() {
  const BlogDb& blog = env_.records.blog;
  const QDate d = edDate->Date();
  const QTime t = edTime->Time();
  const bool held = blog.isOpen() && d.isValid() && t.isValid() &&
                    EntryIsHeld(blog.options(),
                                {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()},
                                env_.records.clock.now());
  lblHeld->setVisible(held);
}

// A type that needs a page name gets one made from the current time if the box is empty. A name
// already there is kept, even on changing to a type without one, so changing back before saving
// loses nothing.
void TBlogEntryForm::entryTypeChosen(int index) {
  const bool named = HasPageName(index);
  setPageNameEnabled(named);
  if (named && edArticlePageName->text().isEmpty())
    edArticlePageName->setText(ToQ(env_.records.clock.now().toCompact()));
}

// Settles the page name and closes the window. accept does not pass through reject, so no question
// about discarding is asked.
void TBlogEntryForm::save() {
  const int type = cbEntryType->currentIndex();
  // A name shorter than two characters is replaced by one made from the time. With no type
  // selected, index -1, neither branch applies and the name stays as it is.
  if (HasPageName(type)) {
    if (edArticlePageName->text().size() < 2)
      edArticlePageName->setText(ToQ(env_.records.clock.now().toCompact()));
  } else if (type >= 0) {
    edArticlePageName->clear();
  }
  myBlogResult = DialogResult::Accepted;
  accept();
}

void TBlogEntryForm::setPageNameEnabled(bool on) {
  edArticlePageName->setEnabled(on);
  btnPageNameFromTitle->setEnabled(on);
}

// Makes a page name from the title and lets UniquePageName try candidates against the blog.
// Without an open blog there is nothing to compare with and the plain name is used.
void TBlogEntryForm::pageNameFromTitle() {
  const std::string base = PageNameFromTitle(FromQ(edTitle->text()));
  const bool category = blogFunction_ == kCategoryMode;
  // The record's own name must not count as taken. Entries and categories have separate keys, so
  // the key goes in one place and -1 in the other: entry 12 gives 12 and -1, category 12 gives -1
  // and 12.
  const int32_t ownEntry = category ? -1 : rec_.BlogKey;
  const int32_t ownCategory = category ? rec_.BlogKey : -1;
  std::string name = base;
  try {
    if (env_.records.blog.isOpen())
      name = UniquePageName(base, [&](const std::string& candidate) {
        return PageNameInUse(env_.records.blog, candidate, ownEntry, ownCategory);
      });
  } catch (const std::exception& e) {
    // The box is changed only after the search has succeeded, so an error leaves the old name in
    // it.
    env_.records.prompt.error(e.what());
    return;
  }
  edArticlePageName->setText(ToQ(name));
}

// Keeps the number for later checks and makes the label and the HTML bar agree with it. It stores
// nothing; switchFormat does that first and then calls this.
void TBlogEntryForm::showFormat(int format) {
  format_ = format;
  const EntryFormat f = EntryFormatOf(format);
  lblFormatting->setText(f == EntryFormat::Markdown     ? tr("Formatting: Markdown")
                         : f == EntryFormat::LineBreaks ? tr("Formatting: line breaks by Larkpage")
                                                        : tr("Formatting: your own HTML"));
  htmlBar_->setMarkdown(f == EntryFormat::Markdown);
}

// Offers another formatting when the text relies on blank lines under own HTML. The simple tests
// come first, so the text is examined just when an offer is still possible.
void TBlogEntryForm::checkParagraphs() {
  if (formatOffered_ || EntryFormatOf(format_) != EntryFormat::OwnHtml || !env_.records.blog.isOpen()) return;
  // Once per blog: a writer who kept their own HTML in one window is not asked in the next.
  if (FormattingKept(env_.desk->settings(), env_.records.blog.path().string())) return;
  if (!LooksUnformatted(FromQ(edText->toPlainText()))) return;
  // Set before showing, so that this window makes the offer once, whatever is typed afterwards.
  formatOffered_ = true;
  pnlFormattingOffer->show();
  // The offer takes room in the page, so the least size has to grow with it.
  fitMinimumSize();
}

// Changes the formatting of the whole blog, not of this entry alone, and leaves the text as typed.
void TBlogEntryForm::switchFormat(int format) {
  // A reference to the blog's own options, so SaveOptions writes the new value. That is also why
  // the old value must be put back on failure: the open blog would otherwise go on with a format
  // that was not stored.
  BlogOptionsRec& options = env_.records.blog.options();
  const int32_t before = options.HtmlFormatting;
  options.HtmlFormatting = format;
  try {
    env_.records.blog.SaveOptions();
  } catch (const std::exception& e) {
    options.HtmlFormatting = before;
    env_.records.prompt.error(e.what());
    return;
  }
  // Lets whatever shows the options table see the new value.
  env_.tables.refresh(BlogTable::Options);
  // Reached only after a successful save; on an error the offer stays for another try.
  pnlFormattingOffer->hide();
  showFormat(format);
}

// Builds the lookup from lower-case name to key and stored name. Both the strip and
// typedPictureSize search it, so it must be read again when pictures are added.
void TBlogEntryForm::readPictureNames() {
  pictureNames_.clear();
  if (!env_.records.blog.isOpen()) return;
  try {
    for (PictureRow& row : ReadPictureList(env_.records.blog)) {
      // Made in a statement of its own because the next one moves row.name away; inside the same
      // call the order of evaluation could leave an empty name to lower.
      std::string lower = AsciiLower(row.name);
      pictureNames_.emplace(std::move(lower), std::make_pair(qint64(row.key), std::move(row.name)));
    }
  } catch (const std::exception& e) {
    // The strip then shows names without pictures; the writing goes on.
    pictureNames_.clear();
  }
}

// Rebuilds the strip from the text as it is now. Stopping the timer first drops a waiting scan
// that would repeat this work.
void TBlogEntryForm::showEntryPictures() {
  pictureScan_->stop();
  const QString shown = edText->toPlainText();
  const std::string text = FromQ(shown);
  std::vector<StripPicture> strip;
  for (const PictureRef& ref : PictureRefsIn(text)) {
    auto found = pictureNames_.find(AsciiLower(ref.name));
    // An unknown plain name stays in the strip without a key; an unknown name that is not plain is
    // left out.
    if (found == pictureNames_.end() && !ref.plainName) continue;  // another site's picture
    StripPicture p;
    // For a known picture the stored spelling is shown, not the one typed in the text.
    p.name = ToQ(found == pictureNames_.end() ? ref.name : found->second.second);
    if (found != pictureNames_.end()) p.key = found->second.first;
    // The references count UTF-8 bytes but the text cursor counts UTF-16 units, so the part before
    // the picture is converted and measured. After "é " the byte offset is 3 and the cursor
    // position 2; without this, an accent earlier in the text would shift the selection.
    p.offset = int(QString::fromUtf8(text.data(), qsizetype(ref.offset)).size());
    p.length = int(QString::fromUtf8(text.data() + ref.offset, qsizetype(ref.length)).size());
    strip.push_back(std::move(p));
  }
  pnlEntryPictures->setPictures(std::move(strip));
}

// Adds the dropped files to the blog and inserts a tag for each picture that addDroppedPictures
// returns.
void TBlogEntryForm::dropPictures(const QStringList& files) {
  if (!env_.records.blog.isOpen()) return;
  const std::vector<PictureRow> added = RecordCommands(env_, this).addDroppedPictures(files);
  for (std::size_t i = 0; i < added.size(); ++i) {
    // A line break goes between pictures, not before the first: three pictures get two.
    if (i > 0) ReplaceSelection(edText, "\r\n");
    PicturePick pick;
    pick.name = ToQ(added[i].name);
    pick.storedHeight = added[i].height;
    pick.storedWidth = added[i].width;
    const QSize own = MeasuredPictureSize(env_, added[i]);
    pick.ownWidth = own.width();
    pick.ownHeight = own.height();
    htmlBar_->insertPicture(pick);
  }
  if (added.empty()) return;
  // The new pictures are not in the lookup yet, so it is read again before the strip is drawn.
  readPictureNames();
  showEntryPictures();
}

// Shows the title for a key in keys_. With no key above 0, no open blog or no title found, the
// main box is emptied and an alternate's button goes back to "...". The key itself is not touched.
void TBlogEntryForm::showCategory(int which) {
  std::optional<std::string> title;
  if (keys_[which] > 0 && env_.records.blog.isOpen())
    title = CategoryTitleByKey(env_.records.blog, keys_[which]);
  if (which == 0)
    cbCategory->setText(title ? ToQ(*title) : QString());
  else
    (which == 1 ? btnAlternateCategory2 : btnAlternateCategory3)
        ->setText(title ? ToQ(*title) : QString("..."));
}

void TBlogEntryForm::chooseCategory(int which) {
  std::optional<CategoryPick> pick = PickCategory(env_, this);
  // Cancelling the picker leaves the earlier choice.
  if (!pick) return;
  keys_[which] = pick->key;
  showCategory(which);
}

void TBlogEntryForm::clearCategories() {
  for (int which = 0; which < 3; ++which) {
    // -1 is not above 0, so showCategory takes it as no category.
    keys_[which] = -1;
    showCategory(which);
  }
}

// The form keeps the bare pointer and does not own the copy, which must outlive its use here; null
// switches copying off. Before the window is shown the timer waits for showEvent.
void TBlogEntryForm::setRecovery(RecoveryCopy* recovery) {
  recovery_ = recovery;
  if (recovery_ && isVisible()) recoveryTimer_->start();
}

// Once a copy has been written, later states are written too, even when the text is back at its
// start: the copy would otherwise keep words the person has since removed. A failed save leaves
// the flag as it was.
void TBlogEntryForm::saveRecoveryCopy() {
  if (!recovery_) return;
  BlogRec now = myBlogRec();
  // An untouched record needs no copy: nothing typed can be lost.
  if (!recoveryWritten_ && now == initial_) return;
  if (recovery_->save(now)) recoveryWritten_ = true;
}

// Runs at each showing, but the title takes the focus at the first one only, so showing the window
// again does not pull the cursor out of the text.
void TBlogEntryForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fitMinimumSize();
  if (recovery_) recoveryTimer_->start();
  if (!shownOnce_) {
    shownOnce_ = true;
    edTitle->setFocus();
  }
}

// Escape and the window's close button come here as well as Cancel, so each way out asks. The
// comparison covers the category keys and the other tabs too. Answering No returns without calling
// the base class, which keeps the window open.
void TBlogEntryForm::reject() {
  if (myBlogRec() != initial_ &&
      !env_.records.prompt.confirmYesNoDefaultNo("Discard the changes to this entry?"))
    return;
  QDialog::reject();
}

// Both accept and reject end here, so the timer stops and the window's place is kept whichever way
// the dialog closes.
void TBlogEntryForm::done(int r) {
  recoveryTimer_->stop();
  WindowGeometry& g = env_.desk->settings().entry;
  g.maximised = isMaximized();
  // A maximised window leaves the stored place and size alone, so that the next opening still
  // knows the ordinary ones.
  if (!g.maximised) {
    g.top = y();
    g.left = x();
    g.height = height();
    g.width = width();
  }
  env_.desk->settingsChanged();
  QDialog::done(r);
}

// Runs the form for one record. rec is written only after Save; otherwise it keeps its old content
// and the result is false. The mode goes before the record, and the recovery copy after it, when
// there is a snapshot to compare with.
bool DesktopRecordEditor::editRecord(int blogFunction, BlogRec& rec, RecoveryCopy* recovery) {
  TBlogEntryForm form(env_, parent_);
  form.setMyBlogFunction(blogFunction);
  form.myBlogResult = DialogResult::Cancelled;
  form.setMyBlogRec(rec);
  form.setRecovery(recovery);
  env_.runDialog(form);
  // Judged by the form's own result and not by what runDialog returns, so closing the window in
  // another way counts as cancelled.
  if (form.myBlogResult != DialogResult::Accepted) return false;
  rec = form.myBlogRec();
  return true;
}

}  // namespace lark::desk
