/*
 * Shows the help in a window with a searchable contents list beside the chosen topic, and keeps at
 * most one such window per desk context. The constructor reads the index and the topics through
 * the HelpReader to build the search texts; a topic's document is read again whenever it is shown.
 * Clicks, topic links, search hits and the history all pass through selectEntry, which keeps the
 * list's current row, the shown row and the history in step. List rows, entries_ and searchText_
 * share one numbering. HelpViewerHost, a child of the desk, opens and replaces the window and
 * moves it from a modal dialog to its owner when the dialog hides.
 */
#include "help/ui/helpform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "base/text.h"
#include "help/html_text.h"
#include "widgets/desk_context.h"
#include "widgets/qt_text.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

// The help files are Qt resources of the desktop library, which is static: their
// registration has to be asked for, or the linker drops it.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace lark::desk {

namespace {

// Carries an entry's level from the list item to the delegate; Qt leaves the roles from UserRole
// upwards to the application.
constexpr int kLevelRole = Qt::UserRole + 1;
const QColor kListColour(255, 255, 208);
const QColor kSelectedColour(255, 255, 0);

// Where an entry's title and icon start, by level.
constexpr int kTextLeft[] = {4, 24, 32, 40};
constexpr int kIconLeft[] = {0, 6, 14, 22};
constexpr int kLeastIndexWidth = 145;
// What the topic beside the index needs at the least, and the window's designed size.
constexpr int kLeastTopicWidth = 475;
// The width is the two least widths together, 145 + 475 = 620, so the window has to grow only when
// a title needs a wider index.
constexpr QSize kDesignedSize{620, 420};
constexpr QSize kLargestSize{1200, 800};

// Draws an index entry: its icon and its title indented by level, bold for level 0 and
// for the selected entry, on light yellow or, selected, on yellow.
class ContentsDelegate : public QStyledItemDelegate {
 public:
  ContentsDelegate(const TTheHelpForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The level indexes the offset tables above, so it must stay within 0 to 3; an item without
    // the data reads as 0.
    const int level = std::clamp(index.data(kLevelRole).toInt(), 0, 3);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QRect r = option.rect;
    // The painter is shared with the other rows, so the font and pen set here must be undone by
    // the restore at the end.
    p->save();
    p->fillRect(r, selected ? kSelectedColour : kListColour);
    if (level > 0) {
      const QPixmap& icon = form_.levelIcon(level);
      if (!icon.isNull()) p->drawPixmap(r.left() + kIconLeft[level], r.top() + 2, icon);
    }
    QFont f = option.font;
    f.setBold(selected || level == 0);
    p->setFont(f);
    p->setPen(Qt::black);
    const QRect textRect(r.left() + kTextLeft[level], r.top() + 4, r.width() - kTextLeft[level], r.height() - 4);
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    p->restore();
  }
  // The height is 20 pixels whatever the font, which also keeps the rows equal, as the list's
  // uniform item sizes require.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
  }

 private:
  // The form owns the list and the list owns this delegate, so the form's icons are there whenever
  // the list paints.
  const TTheHelpForm& form_;
};


// Lower case, to match the texts in searchText_: "  Back UP " gives "back" and "up". Blank text
// gives no words.
std::vector<std::string> SearchWords(const QString& text) {
  std::vector<std::string> words;
  for (const QString& w : text.simplified().split(' ', Qt::SkipEmptyParts))
    words.push_back(FromQ(w.toLower()));
  return words;
}

}  // namespace

// The reader answers nothing for a name without a resource, but an empty array for an empty file;
// showSelected treats the two differently. The resources are registered first, or the reader would
// find none.
HelpReader ProgramHelp() {
  InitHelpResources();
  return [](const QString& name) -> std::optional<QByteArray> {
    QFile file(":/help/" + name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  };
}

TTheHelpForm::TTheHelpForm(DeskContext& desk, QWidget* parent, HelpReader help)
    : QWidget(parent, Qt::Window), desk_(desk), help_(std::move(help)) {
  setObjectName("TheHelpForm");
  setWindowTitle("Help Topics");
  // Closing the window also deletes it, so whoever keeps a pointer to it needs one that notices,
  // as the QPointer in HelpViewerHost does.
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(480, 360);
  setMaximumSize(kLargestSize);
  resize(kDesignedSize);
  // A replaceable member: print() asks it to set up the printer, and an answer of false means
  // nothing is printed.
  choosePrinter = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  titleBar_ = new TiledTitleBar(QString(), this);
  titleBar_->followBackground(desk_);
  auto* caption = new QLabel("Help", titleBar_);
  caption->setObjectName("lblHelp");
  QFont captionFont("Arial");
  captionFont.setPixelSize(24);
  captionFont.setBold(true);
  caption->setFont(captionFont);
  caption->setStyleSheet("color: blue; background: transparent;");
  caption->move(8, 8);
  caption->adjustSize();
  btnBack_ = titleBar_->addButton("Back", "btnBack");
  btnBack_->setToolTip("Back to the topic shown before (Alt+Left)");
  QPushButton* btnPrint = titleBar_->addButton("Print", "btnPrint");
  QPushButton* btnClose = titleBar_->addButton("Close Help", "btnCloseHelp");
  // "Close Help" 4 pixels from the right edge, "Print" 86 pixels further left, and
  // "Back" as far again beside it.
  titleBar_->setButtonOffsets({258, 172, 86}, 82);
  for (QPushButton* b : {btnBack_, btnPrint, btnClose}) b->setFlat(true);
  connect(btnBack_, &QPushButton::clicked, this, &TTheHelpForm::goBack);
  connect(btnPrint, &QPushButton::clicked, this, &TTheHelpForm::print);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  root->addWidget(titleBar_);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  edSearch_ = new QLineEdit(this);
  edSearch_->setObjectName("edSearch");
  edSearch_->setPlaceholderText("Search");
  edSearch_->setClearButtonEnabled(true);
  edSearch_->setFixedWidth(145);
  lbContents_ = new QListWidget(this);
  lbContents_->setObjectName("lbContents");
  lbContents_->setFixedWidth(145);
  lbContents_->setUniformItemSizes(true);
  lbContents_->setItemDelegate(new ContentsDelegate(*this, lbContents_));
  lbContents_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = lbContents_->palette();
  pal.setColor(QPalette::Base, kListColour);
  lbContents_->setPalette(pal);
  left->addWidget(edSearch_);
  left->addWidget(lbContents_, 1);
  body->addLayout(left);
  memTopic_ = new QTextBrowser(this);
  memTopic_->setObjectName("memTopic");
  memTopic_->setReadOnly(true);
  // The browser must not follow links itself: "topic:" addresses mean something only to openLink,
  // which gets them through anchorClicked.
  memTopic_->setOpenLinks(false);
  memTopic_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  body->addWidget(memTopic_, 1);
  root->addLayout(body, 1);

  // The window sees keys before its controls: Esc and the history keys work anywhere.
  for (QWidget* w : {static_cast<QWidget*>(edSearch_), static_cast<QWidget*>(lbContents_),
                     static_cast<QWidget*>(memTopic_), memTopic_->viewport()})
    w->installEventFilter(this);

  // Position 0 belongs to level 1, as levelIcon counts; level 0 is drawn without an icon.
  icons_[0] = QPixmap(":/desktop/IFOLDER.png");
  icons_[1] = QPixmap(":/desktop/IPAGE.png");
  icons_[2] = QPixmap(":/desktop/ISUBTOPIC.png");

  // Without a contents index the list stays empty and no topic is selected.
  const QByteArray contents = help_("CONTENTS").value_or(QByteArray());
  entries_ = help::ParseContentsIndex(std::string_view(contents.constData(), contents.size()));
  // One list row and one search text are added per entry, in the same order; the other methods
  // rely on a row number being valid in all three.
  for (const help::ContentsEntry& e : entries_) {
    auto* item = new QListWidgetItem(ToQ(e.title), lbContents_);
    item->setData(kLevelRole, e.level);
    // The title and the topic's plain text, in lower case. The line break between them keeps a
    // word from matching across the two. An entry without a document is found by its title alone.
    std::string text = AsciiLower(e.title);
    if (!e.topic.empty())
      if (std::optional<QByteArray> doc = help_(ToQ(help::TopicDocumentName(e.topic))))
        text += "\n" + FromQ(ToQ(help::HtmlToText(std::string_view(doc->constData(), doc->size()))).toLower());
    searchText_.push_back(std::move(text));
  }

  connect(lbContents_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { selectEntry(lbContents_->row(item), true); });
  connect(memTopic_, &QTextBrowser::anchorClicked, this, &TTheHelpForm::openLink);
  connect(edSearch_, &QLineEdit::textChanged, this, &TTheHelpForm::applySearch);
  connect(edSearch_, &QLineEdit::returnPressed, this, &TTheHelpForm::openFirstHit);

  // Not remembered, so that the history starts empty.
  if (!entries_.empty()) selectEntry(0, false);
  // Needs the entries loaded above, and comes before the centring below, which depends on the
  // window's final width.
  fitIndexWidth();
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  GiveMnemonics(this);
}

void TTheHelpForm::fitIndexWidth() {
  // Every title whole, in bold as when selected, beside its indent.
  QFont bold = lbContents_->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int widest = kLeastIndexWidth;
  for (const help::ContentsEntry& e : entries_) {
    const int level = std::clamp(e.level, 0, 3);
    // A title 100 pixels wide at level 2, with a 16 pixel scroll bar and a 1 pixel frame, needs 32
    // + 100 + 8 + 16 + 2 = 158 pixels. The scroll bar is counted even when it is not showing.
    widest = std::max(widest, kTextLeft[level] + metrics.horizontalAdvance(ToQ(e.title)) + 8 +
                                  lbContents_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                  2 * lbContents_->frameWidth());
  }
  lbContents_->setFixedWidth(widest);
  edSearch_->setFixedWidth(widest);
  const int wanted = std::min(kLargestSize.width(), widest + kLeastTopicWidth);
  // Only ever widens, so a window the user has made larger keeps its size.
  if (width() < wanted) resize(wanted, height());
}

void TTheHelpForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font changes the width of the titles. The list is tested first because fitIndexWidth
  // cannot work without it.
  if (event->type() == QEvent::FontChange && lbContents_) fitIndexWidth();
}

void TTheHelpForm::updateBackButton() { btnBack_->setEnabled(!back_.empty()); }

TTheHelpForm::~TTheHelpForm() = default;

// Levels 1 to 3 map to positions 0 to 2; a level outside that range gets the nearest icon.
const QPixmap& TTheHelpForm::levelIcon(int level) const { return icons_[std::clamp(level, 1, 3) - 1]; }

// The list gives -1 when no row is current.
int TTheHelpForm::selectedEntry() const { return lbContents_->currentRow(); }

QString TTheHelpForm::shownText() const { return memTopic_->toPlainText(); }

// The rows that the search has not hidden, from top to bottom, which is why openFirstHit can take
// the first.
std::vector<int> TTheHelpForm::visibleEntries() const {
  std::vector<int> rows;
  for (int i = 0; i < lbContents_->count(); ++i)
    if (!lbContents_->isRowHidden(i)) rows.push_back(i);
  return rows;
}

// Not recorded in the history. An unknown or empty topic name leaves the selection alone and shows
// its topic again.
void TTheHelpForm::showTopic(const QString& topic) {
  if (auto row = help::FindTopicEntry(entries_, FromQ(topic)))
    selectEntry(static_cast<int>(*row), false);
  else
    showSelected();
}

// With remember, the topic left behind goes onto the back history. Opening rows 3 and then 5 from
// row 0 makes back_ 0, 3; going back then shows 3 and moves 5 to forward_. A row outside the list
// is ignored.
void TTheHelpForm::selectEntry(int row, bool remember) {
  if (row < 0 || row >= lbContents_->count()) return;
  // The list has made a clicked row current before it says it was clicked: what was
  // shown is the topic to come back to.
  const int current = shownRow_;
  // Choosing the shown row again adds nothing. A fresh choice drops the forward history, which led
  // on from a path now left.
  if (remember && current >= 0 && current != row) {
    back_.push_back(current);
    forward_.clear();
  }
  shownRow_ = row;
  // Must come before showSelected, which takes the row from the list and not from shownRow_.
  lbContents_->setCurrentRow(row);
  showSelected();
  updateBackButton();
}

// There are three outcomes: a document is shown, an empty document gives a blank page, and a
// missing document or an entry without a topic gives the message.
void TTheHelpForm::showSelected() {
  const int row = lbContents_->currentRow();
  if (row < 0) return;
  const std::string& topic = entries_[static_cast<std::size_t>(row)].topic;
  std::optional<QByteArray> doc;
  if (!topic.empty()) doc = help_(ToQ(help::TopicDocumentName(topic)));
  if (doc) {
    if (doc->isEmpty())
      memTopic_->clear();
    else
      memTopic_->setHtml(QString::fromUtf8(*doc));
  } else {
    memTopic_->clear();
    memTopic_->setPlainText("Topic Unavailable");
  }
  // Both the view and the cursor return to the start, so no position from the topic before carries
  // over.
  memTopic_->verticalScrollBar()->setValue(0);
  QTextCursor cursor = memTopic_->textCursor();
  cursor.movePosition(QTextCursor::Start);
  memTopic_->setTextCursor(cursor);
}

// The path of a "topic:" link is the topic name, matched with letter case. An unknown topic shows
// the message and leaves the selection and history as they are. Web links go to the system's
// browser, and other schemes do nothing.
void TTheHelpForm::openLink(const QUrl& url) {
  if (url.scheme() == "topic") {
    if (auto row = help::FindTopicEntry(entries_, FromQ(url.path()))) {
      selectEntry(static_cast<int>(*row), true);
    } else {
      memTopic_->clear();
      memTopic_->setPlainText("Topic Unavailable");
    }
    return;
  }
  if (url.scheme() == "http" || url.scheme() == "https") QDesktopServices::openUrl(url);
}

void TTheHelpForm::goBack() {
  if (back_.empty()) return;
  // The shown row has to be saved before selectEntry overwrites shownRow_. Passing false to
  // selectEntry keeps it from adding to back_ and clearing forward_.
  forward_.push_back(shownRow_);
  const int row = back_.back();
  back_.pop_back();
  selectEntry(row, false);
}

// The mirror of goBack; selectEntry enables the Back button again, as back_ is no longer empty.
void TTheHelpForm::goForward() {
  if (forward_.empty()) return;
  back_.push_back(shownRow_);
  const int row = forward_.back();
  forward_.pop_back();
  selectEntry(row, false);
}

// An entry stays visible when every word occurs somewhere in its text, even inside a longer word:
// "print" finds "printer". An empty search has no words and so shows all rows. The topic on
// display does not change.
void TTheHelpForm::applySearch(const QString& text) {
  const std::vector<std::string> words = SearchWords(text);
  for (std::size_t i = 0; i < searchText_.size(); ++i) {
    bool all = true;
    for (const std::string& w : words) all = all && searchText_[i].find(w) != std::string::npos;
    lbContents_->setRowHidden(static_cast<int>(i), !all);
  }
}

void TTheHelpForm::openFirstHit() {
  const std::vector<int> rows = visibleEntries();
  // Remembered like a click, so Back returns to the topic shown before the search; with no hits
  // nothing happens.
  if (!rows.empty()) selectEntry(rows.front(), true);
}

void TTheHelpForm::print() {
  QPrinter printer;
  printer.setDocName(QString());
  if (choosePrinter && choosePrinter(printer, this)) memTopic_->document()->print(&printer);
}

// Returns true when the key is used up. It serves both the event filter and keyPressEvent; from
// tells which widget had the key, and matters only for Esc in the search box. The history keys are
// used up even when there is nowhere to go.
bool TTheHelpForm::handleKey(QObject* from, QKeyEvent* key) {
  if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
    // In the search box Esc first clears the search, then closes the window.
    if (from == edSearch_ && !edSearch_->text().isEmpty()) {
      edSearch_->clear();
      return true;
    }
    close();
    return true;
  }
  if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_Left) {
    goBack();
    return true;
  }
  if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_Right) {
    goForward();
    return true;
  }
  return false;
}

bool TTheHelpForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event))) return true;
  // Keep a control's own use of these keys (the text box's history, a line edit's
  // cancel) from taking them before the window does.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || (key->modifiers() == Qt::AltModifier &&
                                         (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))) {
      // Qt delivers an accepted override as an ordinary KeyPress, which then reaches handleKey
      // above.
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TTheHelpForm::keyPressEvent(QKeyEvent* event) {
  // Here the window itself has the key, so Esc closes it even if the search box holds text.
  if (!handleKey(this, event)) QWidget::keyPressEvent(event);
}

void TTheHelpForm::closeEvent(QCloseEvent* event) {
  // Sent while the window still exists; the deletion on close comes after this handler.
  emit closed();
  QWidget::closeEvent(event);
}

namespace {

// Holds the one open viewer of a context.
class HelpViewerHost : public QObject {
 public:
  // As a child of the desk it is deleted with it, and HostOf finds it among the desk's children.
  HelpViewerHost(DeskContext& desk, QWidget* owner) : QObject(&desk), desk_(desk), owner_(owner) {}

  // Each request makes a new viewer, so size, search and history start afresh.
  void open(const QString& topic) {
    if (viewer_) {
      TTheHelpForm* old = viewer_;
      // Cleared before close() emits closed(), so that code answering the signal already finds no
      // viewer here.
      viewer_ = nullptr;
      old->close();
      delete old;
    }
    // A modal dialog that asks for help holds the viewer while it is open, or the
    // dialog would keep the viewer from taking any input; when the dialog goes, the
    // viewer stays, held by the owner again.
    QWidget* modal = QApplication::activeModalWidget();
    viewer_ = new TTheHelpForm(desk_, modal ? modal : owner_.data());
    if (modal) {
      heldBy_ = modal;
      // Watched for its Hide event, which is when the viewer has to change parents.
      modal->installEventFilter(this);
    }
    viewer_->showTopic(topic);
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
  }
  TTheHelpForm* viewer() const { return viewer_; }

 protected:
  // When the viewer has been closed meanwhile, only the watch on the dialog ends.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == heldBy_ && event->type() == QEvent::Hide) {
      watched->removeEventFilter(this);
      heldBy_ = nullptr;
      if (viewer_ && viewer_->parentWidget() == watched) {
        // setParent hides a widget, so its place and visibility are noted first and put back
        // afterwards.
        const QRect place = viewer_->geometry();
        const bool shown = viewer_->isVisible();
        viewer_->setParent(owner_, Qt::Window);
        viewer_->setGeometry(place);
        if (shown) viewer_->show();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  DeskContext& desk_;
  QPointer<QWidget> owner_;
  // Becomes null by itself when the user closes the viewer, which deletes it.
  QPointer<TTheHelpForm> viewer_;
  QPointer<QWidget> heldBy_;
};

}  // namespace

namespace {
// dynamic_cast, because the class has no Q_OBJECT macro and qobject_cast needs one.
HelpViewerHost* HostOf(DeskContext& desk) {
  for (QObject* child : desk.children())
    if (auto* host = dynamic_cast<HelpViewerHost*>(child)) return host;
  return nullptr;
}
}  // namespace

// Installing again replaces the earlier host, and an open viewer is no longer tracked. The handler
// drops its widget argument, since open() looks for the modal dialog itself.
void InstallHelpViewer(DeskContext& desk, QWidget* owner) {
  delete HostOf(desk);
  auto* host = new HelpViewerHost(desk, owner);
  desk.setHelpViewer([host](const QString& topic, QWidget*) { host->open(topic); });
}

bool HelpViewerInstalled(DeskContext& desk) { return HostOf(desk) != nullptr; }

// Null both when no viewer is installed and when none is open.
TTheHelpForm* OpenHelpViewer(DeskContext& desk) {
  HelpViewerHost* host = HostOf(desk);
  return host ? host->viewer() : nullptr;
}

}  // namespace lark::desk
