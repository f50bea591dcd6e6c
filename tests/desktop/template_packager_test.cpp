// The template packager window driven through its buttons, with its questions answered
// by a scripted prompt and its file dialogs by recorded answers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <deque>

#include "store/blog_db.h"
#include "templates/expand.h"
#include "templates/package_editor.h"
#include "templates/package_format.h"
#include "tests/support/scripted_packager_questions.h"
#include "store/blog_options_rec.h"
#include "tests/support/blog_builder.h"
#include "templates/ui/ed_template.h"
#include "templates/ui/slice_highlighter.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "widgets/qt_text.h"
#include "widgets/mnemonics.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::Click;
using lark::test::ReadFileBytes;
using lark::test::ScriptedPrompt;
using lark::test::TempDir;
using test::WaitFor;

// Builds the packager form on a temporary folder and swaps its file dialogs and browser call for
// hooks that work on this struct's own members. The hooks capture `this`, so the struct has to
// stay where it was built. The form is declared last and so destroyed first, while the prompt,
// queues and folder it refers to still exist.
struct PackagerWindow {
  TempDir dir;
  ScriptedPrompt prompt;
  // Taken from the front, one answer for each dialog the form opens. With nothing queued the
  // dialog gives a null string, which is also what Qt's own file dialogs return when the user
  // cancels.
  std::deque<QString> fileAnswers;
  std::vector<QString> dialogTitles;
  std::vector<QUrl> opened;
  std::unique_ptr<TTemplatePackagerForm> form;

  PackagerWindow() {
    form = std::make_unique<TTemplatePackagerForm>(dir.path(), prompt);
    // One queue serves both the open and the save dialogs, so a test lists its answers in the
    // order the clicks ask for them. Both hooks copy this lambda, and so they stay valid after the
    // constructor has returned.
    auto next = [this](const QString& title) {
      dialogTitles.push_back(title);
      if (fileAnswers.empty()) return QString();
      QString a = fileAnswers.front();
      fileAnswers.pop_front();
      return a;
    };
    form->chooseOpenFile = [next](const QString& t, const QString&, const QString&) { return next(t); };
    form->chooseSaveFile = [next](const QString& t, const QString&, const QString&, const QString&,
                                  const QString&) { return next(t); };
    // Keeps the address instead of handing it to the desktop, so that a preview starts no browser
    // and a test can compare what would have been shown.
    form->openUrl = [this](const QUrl& url) { opened.push_back(url); };
    form->show();
  }
  QString path(const std::string& name) const { return PathToQ(dir / name); }
  // `slice` counts from 1 as the slices of a package do, the editors from 0: `type(6, ...)` fills
  // `memSlice[5]`, the End of Page tab. The whole text of the editor is replaced.
  void type(int slice, const QString& text) { form->memSlice[slice - 1]->setPlainText(text); }
};

TEST(TemplatePackagerWindow, ControlsCarryTheirCaptionsAndHints) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  EXPECT_EQ(f.windowTitle(), "Template Packager");
  const char* records[] = {"Default Layout", "Home Page", "Archive Index", "Archive Entries",
                           "Article Pages", "Static Pages"};
  // Captions are compared without their mnemonic markers, so a changed shortcut letter does not
  // fail the test.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(WithoutMnemonic(f.btnRecord[i]->text()), records[i]);
  // The hints have wordings of their own and can't be built from the button captions: record 3 is
  // "Archive Entry" when it is reset and "Archive Entries" when it is cleared.
  EXPECT_EQ(f.btnReset[1]->toolTip(), "Reset Home Page template to Default template");
  EXPECT_EQ(f.btnReset[3]->toolTip(), "Reset Archive Entry template to Default template");
  EXPECT_EQ(f.btnClear[3]->toolTip(), "Clear Archive Entries template");
  EXPECT_EQ(f.btnClear[5]->toolTip(), "Clear Static template");
  const char* tabs[] = {"Start of Page", "Article", "Before Entries", "Each Entry",
                        "After Entries", "End of Page"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.tabSlices->tabText(i), tabs[i]);
  for (QPushButton* b : {f.btnNew, f.btnOpen, f.btnSave, f.btnSaveAs, f.btnPreview, f.btnHelp,
                         f.btnClose, f.btnDescription, f.btnImagesAndFiles, f.btnAddFile,
                         f.btnExtractFile, f.btnRemoveFile})
    EXPECT_FALSE(b->text().isEmpty());
  EXPECT_EQ(WithoutMnemonic(f.btnSaveAs->text()), "Save As...");
  EXPECT_EQ(WithoutMnemonic(f.btnImagesAndFiles->text()), "Images and Files");
  // Both lists hold entry.title at the same row. In the first tab it stands behind dashes, which
  // makes it a line that Insert passes over, as the insert test below shows.
  EXPECT_EQ(f.cbInsert[0]->findText("--- entry.title"), f.cbInsert[1]->findText("entry.title"));
  EXPECT_EQ(f.lblStatus->text(), "New Template Package");
  // The label above the editors does not repeat the button's caption: "Default Layout" shows as
  // "Default Template", "Home Page" as "Index Template" and "Archive Index" as "Section Index
  // Template".
  EXPECT_EQ(f.lblRecord->text(), "Default Template");
  EXPECT_EQ(f.pages->currentIndex(), 0);
  EXPECT_GE(f.width(), 600);
  EXPECT_GE(f.height(), 400);
}

TEST(TemplatePackagerWindow, TypedSlicesAreSavedWithTheirLineBreaks) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  w.type(1, "<html>\n<body>");
  w.type(6, "</html>");
  // Going to another record has to store the typed slices first, because the same six editors are
  // then filled from the new record. Without that step the text typed above would be missing from
  // the saved file.
  Click(f.btnRecord[2]);
  EXPECT_EQ(f.lblRecord->text(), "Section Index Template");
  EXPECT_TRUE(f.memSlice[0]->toPlainText().isEmpty());
  Click(f.btnDescription);
  EXPECT_EQ(f.pages->currentIndex(), 1);
  f.memDescription->setPlainText("About");

  // The answer must be queued before the click, since the dialog is asked while the click is still
  // being handled.
  w.fileAnswers.push_back(w.path("typed.tem"));
  Click(f.btnSave);  // a package without a name asks for one
  EXPECT_EQ(f.lblStatus->text(), w.path("typed.tem"));
  const std::vector<std::string> lines = ReadPackageFile(w.dir / "typed.tem");
  // The literal is split in two because a hex escape takes in as many hex digits as follow: in
  // "\x01About" the letters A and b would become part of the number.
  EXPECT_EQ(lines[0], "0\x01" "About");
  // The line starts with its number, and \x01 parts the fields. The line break inside slice 1
  // becomes \x03\x02, so a record stays on one line of the file. Five separators stand between
  // slices 1 and 6 because slices 2 to 5 are empty, and the four at the end close further empty
  // fields.
  EXPECT_EQ(lines[1], "1\x01<html>\x03\x02<body>\x01\x01\x01\x01\x01</html>\x01\x01\x01\x01");

  // Coming back turns the stored form into text again, so the editor has to show a real line
  // break.
  Click(f.btnRecord[0]);
  EXPECT_EQ(f.memSlice[0]->toPlainText(), "<html>\n<body>");
}

TEST(TemplatePackagerWindow, ResetAndClearButtonsAskThroughThePrompt) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  // This goes into record 0, the source that Reset copies from. The click on record 1 stores it,
  // and the next text belongs to record 1.
  w.type(1, "default start");
  Click(f.btnRecord[1]);
  w.type(1, "home start");
  // Each answer is queued ahead of its click. A "no" has to leave the text alone, which is why the
  // same reset is then tried again with "yes".
  w.prompt.no();
  Click(f.btnReset[1]);
  EXPECT_EQ(f.memSlice[0]->toPlainText(), "home start");
  w.prompt.yes();
  Click(f.btnReset[1]);
  // The copy must reach the open editor at once and not just the stored record, while the window
  // stays on record 1.
  EXPECT_EQ(f.memSlice[0]->toPlainText(), "default start");
  EXPECT_EQ(f.lblRecord->text(), "Index Template");
  w.prompt.yes();
  Click(f.btnClear[1]);
  EXPECT_TRUE(f.memSlice[0]->toPlainText().isEmpty());
  // The refused reset is listed too, so three clicks give three questions.
  EXPECT_EQ(w.prompt.questions,
            (std::vector<std::string>{"Reset Home Page template to Default template?",
                                      "Reset Home Page template to Default template?",
                                      "Clear Home Page template?"}));
}

TEST(TemplatePackagerWindow, InsertReplacesTheSelection) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  w.type(1, "x\nabc");
  // `textCursor()` returns a copy, so the selection takes effect only when it is set back. The
  // line break counts as one position: in "x\nabc" the letters abc lie between positions 2 and 5.
  QTextCursor cursor = f.memSlice[0]->textCursor();
  cursor.setPosition(2);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  f.memSlice[0]->setTextCursor(cursor);
  f.cbInsert[0]->setCurrentIndex(f.cbInsert[0]->findText("IFNOTBLANK~~field1~~result1"));
  Click(f.btnInsert[0]);
  // The name goes in between [% and %] at the start of the selection, position 2, and abc follows
  // it in the expected text.
  EXPECT_EQ(f.memSlice[0]->toPlainText(), "x\n[%IFNOTBLANK~~field1~~result1%]abc");

  // A line of the list that begins with dashes is no variable. Insert leaves the text exactly as
  // it was.
  f.cbInsert[0]->setCurrentIndex(f.cbInsert[0]->findText("--- entry.title"));
  Click(f.btnInsert[0]);
  EXPECT_EQ(f.memSlice[0]->toPlainText(), "x\n[%IFNOTBLANK~~field1~~result1%]abc");
}

// The variables for search engines and feed readers are offered in every tab, and what
// the packager inserts is a name the page pass fills.
TEST(TemplatePackagerWindow, EveryTabOffersTheHeadAndFeedVariables) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  for (int tab = 0; tab < 6; ++tab) {
    SCOPED_TRACE(tab);
    const int heading = f.cbInsert[tab]->findText("--- SEARCH ENGINES AND FEEDS ---");
    // This has to stop the test, because `findText` gives -1 for a missing line and the
    // comparisons below would then accept a name at any row.
    ASSERT_GE(heading, 0);
    // One comparison proves two things: the name is in the list, since -1 can't be greater than
    // the heading's row, and it stands below the heading.
    for (const char* name : {"thispage.head.tags", "thispage.canonical.href", "linkto.feeds.head",
                             "linkto.atom.href", "linkto.jsonfeed.href", "linkto.search.href"})
      EXPECT_GT(f.cbInsert[tab]->findText(name), heading) << name;
  }
  w.type(1, "<head></head>");
  QTextCursor cursor = f.memSlice[0]->textCursor();
  // "<head>" is six characters long, so position 6 lies between the opening and the closing tag.
  cursor.setPosition(6);
  f.memSlice[0]->setTextCursor(cursor);
  f.cbInsert[0]->setCurrentIndex(f.cbInsert[0]->findText("thispage.head.tags"));
  Click(f.btnInsert[0]);
  cursor = f.memSlice[0]->textCursor();
  // The second name belongs after "</head>", so the cursor is moved there instead of relying on
  // where the first insert left it.
  cursor.movePosition(QTextCursor::End);
  f.memSlice[0]->setTextCursor(cursor);
  f.cbInsert[0]->setCurrentIndex(f.cbInsert[0]->findText("linkto.atom.href"));
  Click(f.btnInsert[0]);
  const std::string typed = FromQ(f.memSlice[0]->toPlainText());
  EXPECT_EQ(typed, "<head>[%thispage.head.tags%]</head>[%linkto.atom.href%]");
  lark::templatePageVars page;
  page.headTags = "<link rel=\"canonical\" href=\"https://example.com/a.html\">";
  lark::templateGlobalVars site;
  site.atomHref = "atom.xml";
  // The inserted text is run through the real substitution. A name that the list spells
  // differently from the page pass would not give the two values set above.
  EXPECT_EQ(lark::SubstitutePageVariables(typed, page, site),
            "<head><link rel=\"canonical\" href=\"https://example.com/a.html\"></head>atom.xml");
}

TEST(TemplatePackagerWindow, FilesAreAddedAndRemovedThroughTheFilesPage) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  lark::test::WriteFileBytes(w.dir / "a.gif", "GIF");
  lark::test::WriteFileBytes(w.dir / "b.css", "p{}");
  Click(f.btnImagesAndFiles);
  EXPECT_EQ(f.pages->currentIndex(), 2);
  // Two answers for two clicks, used in this order, which is also the order of the rows checked
  // below.
  w.fileAnswers = {w.path("a.gif"), w.path("b.css")};
  Click(f.btnAddFile);
  Click(f.btnAddFile);
  // Stops here on a wrong count, because `item(1)` is null for a missing row and would be read on
  // the next line. The list shows the bare file name, not the path.
  ASSERT_EQ(f.lbFiles->count(), 2);
  EXPECT_EQ(f.lbFiles->item(1)->text(), "b.css");
  f.lbFiles->setCurrentRow(0);
  Click(f.btnRemoveFile);
  ASSERT_EQ(f.lbFiles->count(), 1);
  EXPECT_EQ(f.lbFiles->item(0)->text(), "b.css");
  // Extract works on the current row, so it is set again after the removal instead of trusting
  // what the list selects by itself.
  f.lbFiles->setCurrentRow(0);
  w.fileAnswers = {w.path("out.css")};
  Click(f.btnExtractFile);
  // The file is written under the name the dialog gave, not its name in the package, and with the
  // bytes that were added.
  EXPECT_EQ(ReadFileBytes(w.dir / "out.css"), "p{}");
}

TEST(TemplatePackagerWindow, ClosingAsksWhenThereAreChanges) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  w.type(1, "changed");
  // Cancel keeps the window and its changes, so the second click must ask again. "No" then closes
  // it without saving, and no file name has been queued for a dialog.
  w.prompt.cancel();
  Click(f.btnClose);
  EXPECT_TRUE(f.isVisible());
  w.prompt.no();
  Click(f.btnClose);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(w.prompt.questions,
            std::vector<std::string>(2, "Save Changes before closing Template Package?"));
}

TEST(TemplatePackagerWindow, PreviewRunsOnTheWorkerAndOpensTheIndex) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  w.type(1, "<p>[%mainpage.title%]</p>");
  Click(f.btnPreview);
  // The preview is made on another thread, so the click returns before its result is there. The
  // second wait, for the enabled button, keeps the checks and the end of the test from meeting a
  // job that is still at work.
  ASSERT_TRUE(WaitFor([&] { return !w.opened.empty(); }));
  ASSERT_TRUE(WaitFor([&] { return f.btnPreview->isEnabled(); }));
  const fs::path folder = w.dir / "HTML" / "TemplatePreview";
  EXPECT_EQ(w.opened, std::vector<QUrl>{QUrl::fromLocalFile(PathToQ(folder / "index.html"))});
  EXPECT_EQ(ReadFileBytes(folder / "1article.html"), "<p>var_mainpage_title</p>");
  // The package has no file of its own yet, so the preview folder holds it as "untitled.tem".
  EXPECT_TRUE(fs::exists(folder / "untitled.tem"));
  EXPECT_TRUE(w.prompt.errors.empty());
}

TEST(TemplatePackagerWindow, PreviewWithBlogOpensTheBlogsHomePage) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  EXPECT_FALSE(f.btnPreviewWithBlog->isEnabled()) << "no blog is open";
  const fs::path blogFile = w.dir / "b.zdb";
  // The text of option 101 is what mainpage.title yields in the heading checked below.
  lark::test::BlogBuilder(blogFile, w.dir.path())
      .option(101, "Blog In Preview")
      .entry(lark::test::Entry("Newest", lark::kArticlePage).page("newest").at(2008, 4, 1))
      .build();
  lark::BlogDb blog(w.dir.path());
  blog.OpenBlogFile(blogFile, w.prompt);
  // The form gets a plain pointer, so the blog has to stay open until the preview job has ended.
  // The two waits below see to that before `CloseBlogFile`.
  f.setBlog(&blog);
  ASSERT_TRUE(f.btnPreviewWithBlog->isEnabled());
  // This text exists just in the editors and has not been saved. Finding its HTML comment in the
  // page proves that the preview uses what is typed, not the blog's own template.
  w.type(1, "<h1>[%mainpage.title%]</h1><!-- typed in the packager -->");
  w.type(2, "<h2>[%entry.title%]</h2>");
  Click(f.btnPreviewWithBlog);
  ASSERT_TRUE(WaitFor([&] { return !w.opened.empty(); }));
  ASSERT_TRUE(WaitFor([&] { return f.btnPreview->isEnabled(); }));
  const fs::path folder = w.dir / "HTML" / "TemplatePreview";
  EXPECT_EQ(w.opened, std::vector<QUrl>{QUrl::fromLocalFile(PathToQ(folder / "blog-home.html"))});
  EXPECT_NE(ReadFileBytes(folder / "blog-home.html")
                .find("<h1>Blog In Preview</h1><!-- typed in the packager -->"),
            std::string::npos);
  // Slice 2 is filled from the entry, so this page proves that real entries reach the preview and
  // not just the blog's title.
  EXPECT_NE(ReadFileBytes(folder / "blog-article.html").find("<h2>Newest</h2>"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "index.html"));
  EXPECT_TRUE(w.prompt.errors.empty());
  blog.CloseBlogFile();
}

// The colour of the text at `position` of the first block of a slice editor.
QColor ColourAt(QPlainTextEdit* editor, int position) {
  // A position counts from the start of its block, so this holds for text on the first line.
  const QTextBlock block = editor->document()->firstBlock();
  // A syntax highlighter puts its colours into the layout of the block and leaves the document's
  // character formats alone, so they have to be read here.
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (position >= r.start && position < r.start + r.length) return r.format.foreground().color();
  // Text that no range covers gives an invalid colour, which is not equal to a colour that a
  // format sets.
  return {};
}

TEST(TemplatePackagerWindow, SliceEditorsMarkUnknownNames) {
  PackagerWindow w;
  TTemplatePackagerForm& f = *w.form;
  // One line with a name of each kind. "entry.titel" has two letters swapped, and "Entry.Title"
  // differs from a known name in case alone, yet both must be marked as unknown.
  const QString text = "[%entry.title%] [%entry.titel%] [%IFBLANK~~x~~y%] [%Entry.Title%] <b>";
  w.type(1, text);
  struct Case {
    const char* at;
    QColor colour;
  };
  const Case cases[] = {
      {"[%entry.title%]", SliceHighlighter::variableFormat().foreground().color()},
      {"[%entry.titel%]", SliceHighlighter::unknownFormat().foreground().color()},
      {"[%IFBLANK", SliceHighlighter::commandFormat().foreground().color()},
      {"[%Entry.Title%]", SliceHighlighter::unknownFormat().foreground().color()},
      {"<b>", SliceHighlighter::tagFormat().foreground().color()},
  };
  // The colour is read two characters into each piece, past the opening [%. The second name starts
  // at 16, so position 18 is looked at, its first letter. `indexOf` respects case and therefore
  // finds "[%Entry.Title%]" and not the first name.
  for (const Case& c : cases)
    EXPECT_EQ(ColourAt(f.memSlice[0], static_cast<int>(text.indexOf(c.at)) + 2), c.colour) << c.at;
}

TEST(TemplatePackagerWindow, TheMainWindowsTemplateEditorOpensIt) {
  test::DesktopFixture fx;
  fx.make();
  bool sawPackager = false;
  // Has to be set up before the click: the click opens a modal window and does not return until
  // that window has closed.
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* packager = qobject_cast<TTemplatePackagerForm*>(modal);
    sawPackager = packager != nullptr;
    if (packager) Click(packager->btnClose);
  });
  Click(fx.button("btnTemplateEditor"));
  EXPECT_TRUE(sawPackager);
  EXPECT_TRUE(fx.prompt.informations.empty()) << "still says it is not available";
}

TEST(TemplatePackagerWindow, OpensOnTheBlogsPackageAndEditsItsStyleSheetInPlace) {
  test::DesktopFixture fx;
  TtheMainForm& w = fx.make();
  // Without a blog: the program's default package.
  std::string status;
  // An ASSERT inside the lambda leaves only the lambda. The test then goes on with an empty
  // `status`, and the comparison after the click fails as it should.
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* packager = qobject_cast<TTemplatePackagerForm*>(modal);
    ASSERT_TRUE(packager);
    status = FromQ(packager->lblStatus->text());
    Click(packager->btnClose);
  });
  Click(fx.button("btnTemplateEditor"));
  EXPECT_EQ(status, (fx.programFolder() / "@default.tem").string());

  // A blog whose package has a style sheet with CR LF line breaks.
  const fs::path package = fx.programFolder() / "plain.tem";
  {
    ScriptedPrompt prompt;
    lark::test::ScriptedPackagerQuestions questions;
    // The package is built with the editor class alone, without a window. Its questions take their
    // answers from queues, which are filled before the calls that use them.
    PackageEditor editor(fx.programFolder(), prompt, questions);
    editor.start();
    lark::test::WriteFileBytes(fx.dir / "look.css", "body {\r\n  color: black;\r\n}\r\n");
    questions.attachAnswers.push_back(fx.dir / "look.css");
    editor.addFile();
    questions.saveAnswers.push_back(package);
    ASSERT_TRUE(editor.saveAs());
  }
  // The blog names its package by the bare file name. The window has to find it in the program
  // folder, as the full path in its status line shows.
  lark::test::BlogBuilder(fx.dir / "blog.zdb").options([](BlogOptionsRec& o) { o.TemplateFile = "plain.tem"; }).build();
  ASSERT_TRUE(w.openBlogFile(fx.dir / "blog.zdb"));
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* f = qobject_cast<TTemplatePackagerForm*>(modal);
    ASSERT_TRUE(f);
    EXPECT_EQ(FromQ(f->lblStatus->text()), package.string());
    Click(f->btnStyleSheet);
    EXPECT_EQ(f->pages->currentIndex(), 3);
    ASSERT_EQ(f->cbStyleSheet->count(), 1);
    EXPECT_EQ(f->cbStyleSheet->currentText(), "look.css");
    // A text editor hands out its lines with plain \n, so the CR of the file can't be seen here.
    // The form has to remember the file's own line breaks for saving.
    EXPECT_EQ(f->memStyleSheet->toPlainText(), "body {\n  color: black;\n}\n");
    QTextCursor c = f->memStyleSheet->textCursor();
    c.movePosition(QTextCursor::End);
    f->memStyleSheet->setTextCursor(c);
    // Real key presses go to the cursor, which is why it was moved to the end first.
    QTest::keyClicks(f->memStyleSheet, "h1 { color: navy; }");
    // Another page and back: the text is kept.
    Click(f->btnRecord[0]);
    Click(f->btnStyleSheet);
    EXPECT_TRUE(f->memStyleSheet->toPlainText().endsWith("h1 { color: navy; }"));
    Click(f->btnSave);
    Click(f->btnClose);
  });
  Click(fx.button("btnTemplateEditor"));
  // Read back from the saved package file, with its own line breaks.
  ScriptedPrompt prompt;
  lark::test::ScriptedPackagerQuestions questions;
  // A second editor reads the file from disk, so the check can't be met by text still held in the
  // window.
  PackageEditor reader(fx.programFolder(), prompt, questions);
  ASSERT_TRUE(reader.openPath(package));
  // The three old lines have their CR LF back. The typed line ends without a break because none
  // was typed.
  EXPECT_EQ(reader.attachedBytes(0), "body {\r\n  color: black;\r\n}\r\nh1 { color: navy; }");
  EXPECT_TRUE(fx.prompt.errors.empty());
}

TEST(TemplatePackagerWindow, ResetAndClearSayWhatTheyDo) {
  PackagerWindow w;
  // Starts at 1 because record 0 is the default layout, which the other five are reset from.
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(WithoutMnemonic(w.form->btnReset[i]->text()), "Reset");
    EXPECT_EQ(WithoutMnemonic(w.form->btnClear[i]->text()), "Clear");
  }
}

}  // namespace
}  // namespace lark::desk
