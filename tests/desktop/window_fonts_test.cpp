// The "Captions and Buttons" font reaches every window of the program, at once after
// a change and after a restart, and at the largest size offered every caption, button,
// check box, list and fixed-format field still shows its whole text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFormLayout>
#include <QHeaderView>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QHBoxLayout>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "app/ui/mainform.h"
#include "editors/ui/cat_list.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/get_cat.h"
#include "editors/ui/get_file.h"
#include "editors/ui/get_pict.h"
#include "editors/ui/history_form.h"
#include "editors/ui/tagfont.h"
#include "editors/ui/taghref.h"
#include "editors/ui/tagimage.h"
#include "editors/ui/tagtable.h"
#include "export/ui/exportdb2.h"
#include "help/ui/helpform.h"
#include "import/ui/import_blog_form.h"
#include "options/ui/opt_extra.h"
#include "options/ui/option_dialogs.h"
#include "store/blog_options.h"
#include "store/records.h"
#include "store/ui/get_back.h"
#include "templates/ui/ed_template.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "widgets/job_runner.h"
#include "widgets/mnemonics.h"
#include "widgets/pop_status.h"

namespace lark::desk {
namespace {

using test::DesktopFixture;

// A font description in the settings file's form, at a size.
FontDescription FormFont(const QString& family, int points) {
  // FormFont("DejaVu Serif", 15) parses "DejaVu Serif,1,-16777208,15,". Commas separate the
  // fields, so the family itself must not contain one.
  return FontDescription::Parse(QString("%1,1,-16777208,%2,").arg(family).arg(points));
}

// Lets the layouts that a font change asked for run.
void Settle() {
  // One layout pass can ask for another in a parent or a child, so a single round may stop
  // halfway. Pending layout requests go first, for all receivers, and then the remaining events
  // run. The fixed three rounds keep a window that goes on posting events from hanging the test.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

class WindowFontsTest : public test::EditorFixture {
 protected:
  // `make` builds the window only when called, so a test can choose the font first and have one
  // such window at a time. `name` labels failures.
  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>(WindowFontsTest&)> make;
  };

  WindowFontsTest() {
    // Added before the blog is opened. Editor() takes the first category key, so at least one
    // category must exist, and the entry editor test expects this title in its field.
    builder.category("Birds", "birds");
    Open();
  }

  OptionDialogEnv optionEnv() {
    OptionDialogEnv e;
    e.desk = env.desk.get();
    e.programFolder = dir.path();
    return e;
  }
  // Serves the dialogs that take an OptionDialogEnv and a parent and have setOptionsRec(). The
  // default options are loaded so that the fields hold values, because empty controls are not
  // measured by FitOf().
  template <typename Form>
  static std::unique_ptr<QWidget> Option(WindowFontsTest& t) {
    auto form = std::make_unique<Form>(t.optionEnv(), nullptr);
    BlogOptionsRec o;
    SetDefaultOptions(o, t.dir.path().string());
    form->setOptionsRec(o);
    return form;
  }
  // Serves every form that can be built from the editor environment alone.
  template <typename Picker>
  static std::unique_ptr<QWidget> Picker_(WindowFontsTest& t) {
    return std::make_unique<Picker>(t.env);
  }
  // Opens a new entry with its category already chosen, so the category field has text that can be
  // measured for fit.
  static std::unique_ptr<QWidget> Editor(WindowFontsTest& t) {
    auto form = std::make_unique<TBlogEntryForm>(t.env);
    form->setMyBlogFunction(kEntryMode);
    BlogRec rec = NewEntryRec(t.clock.now());
    rec.BlogCategory = t.builder.categoryKeys().front();
    form->setMyBlogRec(rec);
    return form;
  }

  // Every top-level window of the program but the main window (the fixture's own).
  static std::vector<Window> Windows() {
    return {
        {"basic options", &Option<TOptBasicForm>},
        {"advanced options", &Option<TOptAdvancedForm>},
        {"template choice", &Option<TOptTemplateForm>},
        {"RSS options", &Option<TOptRSSForm>},
        {"publishing options", &Option<TOptFTPForm>},
        {"custom variables", &Option<TOptCustomVariables>},
        {"program options",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           return std::make_unique<TOptExtraForm>(nullptr, t.env.desk.get());
         }},
        {"entry editor", &Editor},
        {"picture picker", &Picker_<TSelectBlogPicture>},
        {"file picker", &Picker_<TSelectBlogFile>},
        {"category picker", &Picker_<TSelectBlogCategory>},
        {"category list", &Picker_<TcatListForm>},
        {"font tag", [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<TFontTagForm>(); }},
        {"link tag", [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<THREFTagForm>(); }},
        {"picture tag", [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<TImageTagForm>(); }},
        {"table tag", [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<TTableTagForm>(); }},
        {"template packager",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           return std::make_unique<TTemplatePackagerForm>(t.dir.path(), t.prompt, t.env.desk.get());
         }},
        {"backup",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           BackupDialogEnv e;
           e.desk = t.env.desk.get();
           e.programFolder = t.dir.path();
           return std::make_unique<TBackupBlogForm>(e);
         }},
        {"export",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           ExportWindowEnv e;
           e.jobs = &t.jobs;
           e.programFolder = t.dir.path();
           e.clock = &t.clock;
           return std::make_unique<TExportBlogForm1>(t.dir / "blog.zdb", std::move(e));
         }},
        {"help viewer",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           return std::make_unique<TTheHelpForm>(*t.env.desk);
         }},
        {"import",
         [](WindowFontsTest&) -> std::unique_ptr<QWidget> {
           return std::make_unique<TImportBlogForm>(TImportBlogForm::Choosers{});
         }},
        {"history",
         [](WindowFontsTest& t) -> std::unique_ptr<QWidget> {
           lark::EntryVersion v;
           v.key = 1;
           v.entryKey = 1;
           v.replacedAt = t.clock.now();
           v.entry = NewEntryRec(t.clock.now());
           v.entry.BlogText = "Earlier words";
           return std::make_unique<THistoryForm>(std::vector<lark::EntryVersion>{v}, "Later words");
         }},
        {"status window",
         [](WindowFontsTest&) -> std::unique_ptr<QWidget> {
           auto form = std::make_unique<TStatusForm>();
           form->setStatusMessage("Writing Category Pages: Birds of the Northern Marshes");
           return form;
         }},
        {"splash", [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<TsplashForm>(); }},
        {"program information",
         [](WindowFontsTest&) -> std::unique_ptr<QWidget> { return std::make_unique<TsplashForm>(nullptr, true); }},
    };
  }

  // The main window whose context is the program's, with `font` stored and applied.
  TtheMainForm& MainWindowWith(const FontDescription& font) {
    // The settings are changed before applyFonts(), which takes no argument and so can only work
    // from what is stored. The window belongs to the fixture; callers get a reference.
    TtheMainForm& w = main.make();
    w.desk().settings().fontForm = font;
    w.applyFonts();
    return w;
  }

  // Declared before `jobs`, which is constructed with it: members are built in the order of
  // declaration and destroyed in reverse.
  lark::test::RecordingLog jobLog;
  JobRunner jobs{jobLog, status, prompt};
  DesktopFixture main;
};

TEST_F(WindowFontsTest, TheFormFontReachesEveryWindowAndFollowsAChange) {
  TtheMainForm& w = MainWindowWith(FormFont("DejaVu Serif", 15));
  w.show();
  EXPECT_EQ(w.font().pointSize(), 15);
  // Every button of the main window, the command buttons with their style among them.
  for (QPushButton* b : w.findChildren<QPushButton*>())
    EXPECT_EQ(b->font().pointSize(), 15) << b->objectName().toStdString();
  for (const Window& window : Windows()) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<QWidget> made = window.make(*this);
    made->show();
    EXPECT_EQ(made->font().family().toStdString(), "DejaVu Serif");
    EXPECT_EQ(made->font().pointSize(), 15);
    // The buttons take the window's font, the title bar's among them (the status
    // window has none).
    auto* save = made->findChild<QPushButton*>("btnSave");
    if (!save) save = made->findChild<QPushButton*>();
    if (save) {
      EXPECT_EQ(save->font().pointSize(), 15) << save->objectName().toStdString();
    }

    for (QPushButton* b : made->findChildren<QPushButton*>())
      EXPECT_EQ(b->font().pointSize(), 15) << b->objectName().toStdString();

    // A change saved while the window is open reaches it at once.
    w.desk().settings().fontForm = FormFont("DejaVu Sans", 11);
    w.applyFonts();
    EXPECT_EQ(made->font().family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(made->font().pointSize(), 11);
    if (save) {
      EXPECT_EQ(save->font().pointSize(), 11);
    }
    EXPECT_EQ(w.font().pointSize(), 11);
    w.desk().settings().fontForm = FormFont("DejaVu Serif", 15);
    w.applyFonts();
  }
}

TEST_F(WindowFontsTest, AStoredFormFontReachesTheWindowsAfterARestart) {
  // The settings file must be in place before make(), as the font has to come from there.
  // applyFonts() is not called in this test, so start-up alone must bring the font to the windows.
  std::filesystem::create_directories(main.programFolder());
  lark::test::WriteFileBytes(main.programFolder() / "wrenpost.ini",
                             "[Options]\noptionFontForm=\"DejaVu Serif,1,-16777208,14,\"\n");
  TtheMainForm& w = main.make();
  EXPECT_EQ(w.font().pointSize(), 14);
  for (const Window& window : Windows()) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<QWidget> made = window.make(*this);
    made->show();
    EXPECT_EQ(made->font().family().toStdString(), "DejaVu Serif");
    EXPECT_EQ(made->font().pointSize(), 14);
  }
}

// What a control needs to show `text` whole, and the width it has for it; 0 needed
// when the control shows no text of its own this test can measure.
struct Fit {
  // With both at 0 a control never counts as cut, since CutTexts() reports only needed > has.
  int needed = 0;
  int has = 0;
};

// The widest line decides: "ab\nabcd" measures as "abcd". Empty text gives 0.
int TextAdvance(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

Fit FitOf(QWidget* w) {
  QStyle* style = w->style();
  const QFontMetrics fm = w->fontMetrics();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // A caption with a buddy shows its Alt letter underlined, without the '&'.
    const QString text = label->buddy() ? WithoutMnemonic(label->text()) : label->text();
    // Wrapped and marked-up captions lay themselves out over several lines.
    // A wrapped caption needs the height of its lines at the width it has.
    if (!text.isEmpty() && label->wordWrap() && label->textFormat() == Qt::PlainText &&
        label->heightForWidth(label->contentsRect().width()) > label->contentsRect().height() + 1)
      return {label->heightForWidth(label->contentsRect().width()), label->contentsRect().height()};
    if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
      return {};
    const int indent = label->indent() > 0 ? label->indent() : 0;
    return {TextAdvance(fm, text) + 2 * label->margin() + indent, label->contentsRect().width()};
  }
  if (auto* box = qobject_cast<QCheckBox*>(w); box || qobject_cast<QRadioButton*>(w)) {
    auto* button = static_cast<QAbstractButton*>(w);
    if (button->text().isEmpty()) return {};
    const QStyle::PixelMetric indicator = box ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
    const QStyle::PixelMetric spacing = box ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing;
    return {fm.horizontalAdvance(QString(button->text()).remove('&')) + style->pixelMetric(indicator, nullptr, w) +
                style->pixelMetric(spacing, nullptr, w),
            button->width()};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    if (button->text().isEmpty()) return {};
    QStyleOptionButton opt;
    opt.initFrom(button);
    int needed = fm.horizontalAdvance(QString(button->text()).remove('&')) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, w) +
                 style->pixelMetric(QStyle::PM_ButtonMargin, &opt, w);
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    return {needed, button->width()};
  }
  if (auto* list = qobject_cast<QComboBox*>(w)) {
    if (list->currentText().isEmpty()) return {};
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    opt.editable = list->isEditable();
    opt.frame = list->hasFrame();
    const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
    return {fm.horizontalAdvance(list->currentText()), field.width()};
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // Free text scrolls inside its box; what is only shown (a category's title) and
    // fixed-format values (date, time) must be whole.
    if (edit->text().isEmpty() || (!edit->isReadOnly() && edit->maxLength() > 10)) return {};
    const QMargins tm = edit->textMargins();
    const int frame = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
    return {fm.horizontalAdvance(edit->text()) + 2 * 2 + tm.left() + tm.right(),
            edit->width() - 2 * frame};
  }
  return {};
}

// Every control of the window shown now whose text does not fit, as "name 'text' needs
// n has m".
std::set<std::string> CutTexts(QWidget* window) {
  std::set<std::string> cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // isVisibleTo() leaves out controls on tab pages that are not current. The second check leaves
    // out child dialogs, which findChildren() also returns although they are windows of their own.
    if (!w->isVisibleTo(window) || w->window() != window) continue;
    const Fit fit = FitOf(w);
    if (fit.needed > fit.has) {
      QString text;
      // These four classes are unrelated, so at most one cast succeeds and the order does not
      // matter.
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* c = qobject_cast<QComboBox*>(w)) text = c->currentText();
      if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
      cut.insert(QString("%1 %2 '%3' needs %4 has %5")
                     .arg(w->metaObject()->className(), w->objectName(), text)
                     .arg(fit.needed)
                     .arg(fit.has)
                     .toStdString());
    }
  }
  return cut;
}

// The window as it opens, on each of its tabs in turn.
std::set<std::string> CutTextsOnEveryTab(QWidget* window) {
  // Shown before settling, so that the sizes measured are those the layouts give an open window.
  window->show();
  Settle();
  std::set<std::string> cut = CutTexts(window);
  // Each page must be made current to be measured, since CutTexts() skips hidden controls. Being a
  // set, the result keeps a control that stays visible on several tabs once, as long as its
  // numbers are the same.
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(window)) continue;
    const int was = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      Settle();
      cut.merge(CutTexts(window));
    }
    // Returns to the opening tab, so the next tab widget is examined with the window as it first
    // appeared.
    tabs->setCurrentIndex(was);
  }
  return cut;
}

TEST_F(WindowFontsTest, AtTheLargestFontEveryTextIsWhole) {
  // A size beyond what the program offers is held at the largest it offers.
  TtheMainForm& w = MainWindowWith(FormFont("DejaVu Sans", 72));
  EXPECT_EQ(w.font().pointSizeF(), DeskContext::kLargestFormPointSize);
  {
    SCOPED_TRACE("main window");
    // Compared with an empty set rather than tested with empty(), so that a failure prints the cut
    // texts and their widths.
    EXPECT_EQ(CutTextsOnEveryTab(&w), std::set<std::string>{});
  }
  for (const Window& window : Windows()) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<QWidget> made = window.make(*this);
    EXPECT_EQ(CutTextsOnEveryTab(made.get()), std::set<std::string>{});
    // Guards against a hollow pass: a window left in a small font would fit easily.
    EXPECT_EQ(made->font().pointSizeF(), DeskContext::kLargestFormPointSize);
  }
}

TEST_F(WindowFontsTest, TheEntryEditorOpensWithRoomToWrite) {
  for (int points : {9, 20}) {
    SCOPED_TRACE(points);
    env.desk->settings().fontForm = FormFont("DejaVu Sans", points);
    // Both fonts grow together: a larger form font makes the controls around the text taller,
    // while a larger entry font makes the eight lines demanded below taller.
    env.desk->settings().fontEntryText = FormFont("DejaVu Sans", points);
    env.desk->settings().entry = {20, 20, 20, 20, false};  // never kept: the file's defaults
    std::unique_ptr<QWidget> made = Editor(*this);
    auto& editor = static_cast<TBlogEntryForm&>(*made);
    editor.show();
    Settle();
    const QFontMetrics text(editor.edText->font());
    // Measured in the text field's own font: at a line spacing of 15 pixels the visible area must
    // be at least 120 high.
    EXPECT_GE(editor.edText->viewport()->height(), 8 * text.lineSpacing());
    EXPECT_EQ(editor.cbCategory->text(), "Birds");
    EXPECT_EQ(CutTextsOnEveryTab(&editor), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace lark::desk

namespace lark::desk {
namespace {

// The option dialogs at their first size: nothing runs off the right edge, nothing
// scrolls sideways, and the fields of every section start at one line.
TEST_F(WindowFontsTest, OptionDialogsFitTheirWidthAndLineUpTheirSections) {
  for (int points : {9, 20}) {
    SCOPED_TRACE(points);
    TtheMainForm& w = MainWindowWith(FormFont("DejaVu Sans", points));
    // All four are plain function pointers of one type, which the braced list needs for `auto` to
    // work.
    for (auto make : {&Option<TOptAdvancedForm>, &Option<TOptBasicForm>, &Option<TOptRSSForm>,
                      &Option<TOptFTPForm>}) {
      std::unique_ptr<QWidget> made = make(*this);
      SCOPED_TRACE(made->windowTitle().toStdString());
      made->show();
      Settle();
      auto* area = made->findChild<QScrollArea*>("sbOptions");
      ASSERT_TRUE(area != nullptr);
      EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
      QWidget* body = area->widget();
      EXPECT_LE(body->width(), area->viewport()->width());
      std::set<int> fieldStarts;
      for (QFormLayout* form : body->findChildren<QFormLayout*>()) {
        for (int r = 0; r < form->rowCount(); ++r) {
          QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole);
          QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
          // A row with one widget across both columns, or with a column left empty, has no label
          // and field pair to line up.
          if (!label || !field) continue;
          const QRect at = field->geometry();
          const QWidget* owner = form->parentWidget();
          // geometry() is relative to the widget that holds the layout, so sections cannot be
          // compared directly. Mapped to the body, a field at 150 in a section that starts at 12
          // counts as 162.
          fieldStarts.insert(owner->mapTo(body, at.topLeft()).x());
          EXPECT_LE(owner->mapTo(body, at.topRight()).x(), area->viewport()->width());
        }
      }
      // Exactly one distinct start is wanted. Two sections at 162 and 170 give 2, and a dialog in
      // which no pair was found gives 0, which fails as well.
      EXPECT_EQ(fieldStarts.size(), 1u) << "fields start at different places";
    }
    (void)w;
  }
}

TEST_F(WindowFontsTest, AtALargeListFontTheListHeadersAreWhole) {
  TtheMainForm& w = main.make();
  w.desk().settings().fontLists = FormFont("DejaVu Sans", 20);
  w.applyFonts();
  w.show();
  Settle();
  int checked = 0;
  for (QTableView* view : w.findChildren<QTableView*>()) {
    QHeaderView* header = view->horizontalHeader();
    EXPECT_EQ(header->font().pointSize(), 20) << view->objectName().toStdString();
    const QFontMetrics fm(header->font());
    for (int c = 0; c < header->count(); ++c) {
      if (header->isSectionHidden(c)) continue;
      const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_GT(header->sectionSize(c), fm.horizontalAdvance(title))
          << view->objectName().toStdString() << " '" << title.toStdString() << "'";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace lark::desk

namespace lark::desk {
namespace {

// The letter a caption marks with '&', or none.
QChar MarkedLetter(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1].toLower();
  }
  return {};
}

// The pages (of tab widgets and stacks, shown one at a time) a widget lies on, outermost
// first: two widgets are shown together when one's pages begin with the other's.
std::vector<const QWidget*> PagesOf(const QWidget* w, const QWidget* window) {
  std::vector<const QWidget*> pages;
  for (const QWidget* p = w; p && p != window; p = p->parentWidget())
    if (qobject_cast<const QStackedWidget*>(p->parentWidget())) pages.insert(pages.begin(), p);
  return pages;
}

bool ShownTogether(const std::vector<const QWidget*>& a, const std::vector<const QWidget*>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

bool KeepsItsCaption(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w; p && p != window; p = p->parentWidget())
    if (KeepsOwnCaptions(p)) return true;
  return false;
}

bool HasLetterOrDigit(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Every button and every field caption of every window has an Alt+letter, no two of the
// widgets shown together share one, and a caption's letter moves the focus to its field.
TEST_F(WindowFontsTest, EveryButtonAndFieldCaptionHasItsOwnAltLetter) {
  for (const Window& window : Windows()) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<QWidget> made = window.make(*this);
    struct Keyed {
      QWidget* widget;
      QString caption;
      QChar letter;
      std::vector<const QWidget*> pages;
    };
    std::vector<Keyed> keyed;
    for (QAbstractButton* b : made->findChildren<QAbstractButton*>()) {
      // Tool buttons (the calendar's arrow, a list's tools) and the HTML bar have keys of
      // their own; "..." and arrows have no letter to give.
      if (qobject_cast<QToolButton*>(b) || KeepsItsCaption(b, made.get()) || !HasLetterOrDigit(b->text())) continue;
      keyed.push_back({b, b->text(), MarkedLetter(b->text()), PagesOf(b, made.get())});
    }
    for (QLabel* l : made->findChildren<QLabel*>()) {
      if (KeepsItsCaption(l, made.get()) || !HasLetterOrDigit(l->text())) continue;
      // A caption beside a field that takes typing must lead to it.
      if (QWidget* field = FieldOfLabel(l)) {
        EXPECT_EQ(l->buddy(), field) << l->text().toStdString();
      }
      if (!l->buddy()) continue;
      keyed.push_back({l, l->text(), MarkedLetter(l->text()), PagesOf(l, made.get())});
    }
    // A letter is shared only by a caption whose every letter the others shown with it
    // have taken.
    std::vector<bool> sharedLetter(keyed.size(), false);
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const Keyed& k = keyed[i];
      EXPECT_FALSE(k.letter.isNull()) << "no Alt letter: " << k.caption.toStdString();
      if (k.letter.isNull()) continue;
      QString takenByOthers;
      bool shared = false;
      for (std::size_t j = 0; j < keyed.size(); ++j) {
        if (j == i || !ShownTogether(k.pages, keyed[j].pages)) continue;
        takenByOthers += keyed[j].letter;
        shared |= keyed[j].letter == k.letter;
      }
      sharedLetter[i] = shared;
      if (!shared) continue;
      for (QChar c : WithoutMnemonic(k.caption))
        if (c.isLetterOrNumber() && !takenByOthers.contains(c.toLower()))
          ADD_FAILURE() << "Alt+" << QString(k.letter).toStdString() << " shared by " << k.caption.toStdString()
                        << " although " << QString(c).toStdString() << " is free";
    }

    // The letters work: Alt and a caption's letter put the focus in its field.
    made->show();
    made->activateWindow();
    const bool active = QTest::qWaitForWindowActive(made.get());
    EXPECT_TRUE(active);
    if (!active) continue;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const Keyed& k = keyed[i];
      auto* label = qobject_cast<QLabel*>(k.widget);
      // A shared letter goes to each of its widgets in turn: not tried here.
      if (!label || sharedLetter[i] || k.letter.isNull() || !label->isVisible() || !label->buddy()->isVisible() ||
          !label->buddy()->isEnabled())
        continue;
      SCOPED_TRACE(k.caption.toStdString());
      QTest::keyClick(made.get(), k.letter.toLatin1(), Qt::AltModifier);
      EXPECT_TRUE(test::WaitFor([&] { return QApplication::focusWidget() == label->buddy(); }));
    }
  }
}

// Captions keep their words: only the '&' is added.
TEST(Mnemonics, CaptionsGainOnlyTheirMark) {
  QWidget window;
  auto* form = new QFormLayout(&window);
  auto* title = new QLineEdit(&window);
  form->addRow("Blog Title:", title);
  auto* row = new QHBoxLayout;
  auto* folder = new QLineEdit(&window);
  row->addWidget(folder);
  form->addRow("Backup Folder:", row);
  auto* save = new QPushButton("Save", &window);
  auto* cancel = new QPushButton("Cancel", &window);
  auto* given = new QPushButton("Bac&k", &window);
  form->addRow(save);
  form->addRow(cancel);
  form->addRow(given);
  GiveMnemonics(&window);
  EXPECT_EQ(WithoutMnemonic(save->text()), "Save");
  EXPECT_EQ(WithoutMnemonic(cancel->text()), "Cancel");
  EXPECT_EQ(given->text(), "Bac&k");
  auto* folderLabel = qobject_cast<QLabel*>(form->labelForField(row));
  ASSERT_NE(folderLabel, nullptr);
  EXPECT_EQ(folderLabel->buddy(), folder);
  EXPECT_EQ(WithoutMnemonic(folderLabel->text()), "Backup Folder:");
  const QString letters = QString(MarkedLetter(save->text())) + MarkedLetter(cancel->text()) +
                          MarkedLetter(folderLabel->text()) + MarkedLetter(given->text()) +
                          MarkedLetter(qobject_cast<QLabel*>(form->labelForField(title))->text());
  EXPECT_EQ(QSet<QChar>(letters.begin(), letters.end()).size(), 5) << letters.toStdString();
  EXPECT_EQ(WithoutMnemonic("Fish && Chips"), "Fish & Chips");
}

}  // namespace
}  // namespace lark::desk
