// The entry editor: filling and reading its record, the entry type rules for the page
// name, Save and Cancel, the category buttons, the link button, geometry, fonts, help
// and the copy kept against a crash.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "widgets/desk_context.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/wqDateEdit.h"
#include "editors/ui/wqTimeEdit.h"
#include "store/entries.h"
#include "store/recovery.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/raw_db.h"
#include "editors/ui/html_bar.h"
#include "generator/entry_text.h"
#include "store/blog_options.h"
#include <QPushButton>

namespace lark::desk {
namespace {

// Opens the entry editor on a blog built in a temporary folder, works its controls with simulated
// clicks and keys, and checks the record, settings, recovery copy or database that results. The
// usual order is to describe the blog with the builder, call Open() to write and attach it, and
// then make a form with Form(). Tests of the whole edit call EditEntry instead, which shows the
// dialog itself and reports whether the record was saved. Answers to dialogs and questions are
// queued beforehand, since the call that raises them does not return until they are answered.
class EntryFormTest : public test::EditorFixture {
 protected:
  // The result starts as Cancelled, so a later Accepted can only have been set by the form. The
  // caller owns the window, and it uses the fixture's env, so it must go before the fixture does.
  std::unique_ptr<TBlogEntryForm> Form(int mode, const BlogRec& rec) {
    auto form = std::make_unique<TBlogEntryForm>(env);
    form->setMyBlogFunction(mode);
    form->myBlogResult = DialogResult::Cancelled;
    form->setMyBlogRec(rec);
    return form;
  }
  // Picks an entry type from the list as a person does, with the keyboard.
  static void ChooseType(TBlogEntryForm& f, int type) {
    while (f.cbEntryType->currentIndex() < type) QTest::keyClick(f.cbEntryType, Qt::Key_Down);
    while (f.cbEntryType->currentIndex() > type) QTest::keyClick(f.cbEntryType, Qt::Key_Up);
  }
};

TEST_F(EntryFormTest, ANewEntryShowsItsDefaults) {
  Open();
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  EXPECT_EQ(f->lblTitle->text(), "Blog Entry");
  EXPECT_EQ(f->pcEntry->currentIndex(), 0);
  EXPECT_EQ(f->pcEntry->tabText(0), "Basic Entry");
  EXPECT_EQ(f->pcEntry->tabText(4), "Custom Fields 2");
  EXPECT_EQ(f->cbCategory->text(), "");
  EXPECT_EQ(f->btnAlternateCategory2->text(), "...");
  EXPECT_EQ(f->btnAlternateCategory3->text(), "...");
  // Type 0, a plain blog entry, has no page name, so the field is closed until another type is
  // chosen.
  EXPECT_FALSE(f->edArticlePageName->isEnabled());
  // Date and time come from the fixture's fixed clock, passed in through NewEntryRec, not from the
  // machine.
  EXPECT_EQ(f->edDate->text(), "2008-01-31");
  EXPECT_EQ(f->edTime->text(), "17:05:09");
  EXPECT_EQ(f->cbEntryType->currentIndex(), 0);
  EXPECT_EQ(f->cbEntryType->count(), 8);
  EXPECT_EQ(f->cbEntryType->itemText(6), "Redirect page");
  EXPECT_EQ(f->btnCategory->toolTip(), "Select a Category for this Entry");
  EXPECT_EQ(f->btnClearCategory->toolTip(), "Clear all Categories from this Entry");
  EXPECT_EQ(f->btnAlternateCategory2->toolTip(), "Click to select an alternate category");
  EXPECT_GE(f->minimumWidth(), 600);
  EXPECT_GE(f->minimumHeight(), 400);
  f->show();
  // focusWidget() names the child that holds the focus within this window, so the check does not
  // need the window to be the active one on the desktop.
  EXPECT_EQ(f->focusWidget(), f->edTitle);
}

TEST_F(EntryFormTest, TheRecordGoesInAndComesBackUnchanged) {
  builder.category("Cats", "cats").category("Dogs", "dogs");
  Open();
  BlogRec r;
  r.BlogKey = 42;
  r.BlogDateTime = {2007, 12, 24, 8, 9, 10};
  r.BlogTitle = "Title";
  // The record keeps CR LF while the text control works with bare LF, so a round trip converts
  // twice. The blank line here and the break at the end of BlogExtra2 are the places where a
  // careless conversion would lose something.
  r.BlogText = "line one\r\nline two\r\n\r\nafter a blank";
  r.BlogCategory = builder.categoryKeys()[1];
  r.BlogCoolURL = "http://example.com";
  r.BlogPageType = kStaticPage;
  r.BlogPageName = "static";
  r.BlogKeywords = "k";
  r.BlogTeaser = "teaser\r\n2";
  r.BlogSidebar = "side";
  r.BlogExtra1 = "e1";
  r.BlogExtra2 = "e2\r\n";
  r.BlogTitle1 = "t1";
  r.BlogTitle2 = "t2";
  r.BlogMetaDesc = "desc";
  r.BlogCategory2 = builder.categoryKeys()[0];
  // No category has this key, so the button shows "..." as if none were chosen. The number must
  // still come back unchanged: opening and saving an entry may not quietly drop it.
  r.BlogCategory3 = 999;  // gone
  auto f = Form(kEntryMode, r);
  // The whole record is compared, so a field that the form forgets to load or to return fails
  // here.
  EXPECT_EQ(f->myBlogRec(), r);
  EXPECT_EQ(f->edText->toPlainText(), "line one\nline two\n\nafter a blank");
  EXPECT_EQ(f->cbCategory->text(), "Dogs");
  EXPECT_EQ(f->btnAlternateCategory2->text(), "Cats");
  EXPECT_EQ(f->btnAlternateCategory3->text(), "...");
  EXPECT_TRUE(f->edArticlePageName->isEnabled());

  // Typed line breaks come back as CR LF.
  f->edText->setPlainText("a\n\nb");
  EXPECT_EQ(f->myBlogRec().BlogText, "a\r\n\r\nb");
}

TEST_F(EntryFormTest, ChoosingATypeEnablesAndFillsThePageName) {
  Open();
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  ChooseType(*f, kArticlePage);
  EXPECT_TRUE(f->edArticlePageName->isEnabled());
  // The empty name is filled from the entry's date and time as one run of digits: 2008-01-31
  // 17:05:09 becomes 20080131170509.
  EXPECT_EQ(f->edArticlePageName->text(), "20080131170509");
  ChooseType(*f, kBlogEntry);
  EXPECT_FALSE(f->edArticlePageName->isEnabled());
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_EQ(f->myBlogResult, DialogResult::Accepted);
  // The name filled in for the article page must not be stored once the type is back to a blog
  // entry.
  EXPECT_EQ(f->myBlogRec().BlogPageName, "");
  EXPECT_EQ(f->myBlogRec().BlogPageType, kBlogEntry);
}

TEST_F(EntryFormTest, SaveAppliesThePageNameRule) {
  Open();
  struct Case {
    int type;
    const char* typed;
    const char* stored;
  };
  // Types with a page of their own need a name of at least two characters: "ab" stays, while "x"
  // or nothing is replaced by the date and time. Blog entries, the home page and the recent
  // entries page store an empty name whatever was typed.
  const Case cases[] = {
      {kArticlePage, "x", "20080131170509"}, {kArticlePage, "ab", "ab"},
      {kStaticPage, "", "20080131170509"},   {kHiddenPage, "h", "20080131170509"},
      {kRedirectPage, "go", "go"},           {kFreeFormatPage, "", "20080131170509"},
      {kBlogEntry, "zz", ""},                {kHomePage, "typed", ""},
      {kRecentEntriesPage, "typed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BlogRec r = NewEntryRec(clock.now());
    r.BlogPageType = c.type;
    r.BlogPageName = c.typed;
    // Type and name are loaded with the record and the list is not touched, so the stored name is
    // the work of Save and not of a change of type.
    auto f = Form(kEntryMode, r);
    QTest::mouseClick(f->btnSave, Qt::LeftButton);
    EXPECT_EQ(f->myBlogResult, DialogResult::Accepted);
    EXPECT_EQ(f->myBlogRec().BlogPageName, c.stored);
  }
  // A name typed before the type was changed to the home page is not kept.
  BlogRec r = NewEntryRec(clock.now());
  r.BlogPageType = kArticlePage;
  auto f = Form(kEntryMode, r);
  // Four characters pass the length rule, so only the change of type can explain the empty name at
  // the end.
  f->edArticlePageName->setText("mine");
  ChooseType(*f, kHomePage);
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_EQ(f->myBlogRec().BlogPageName, "");
  EXPECT_EQ(f->myBlogRec().BlogPageType, kHomePage);
}

TEST_F(EntryFormTest, CategoryMode) {
  Open();
  auto f = Form(kCategoryMode, NewCategoryRec(clock.now()));
  EXPECT_EQ(f->lblTitle->text(), "Category Entry");
  for (QWidget* w : std::initializer_list<QWidget*>{
           f->edDate, f->edTime, f->cbCategory, f->btnCategory, f->btnClearCategory,
           f->btnAlternateCategory2, f->btnAlternateCategory3, f->edURL, f->btnGoToCoolURL,
           f->cbEntryType}) {
    // isHidden() tells whether the control itself was hidden. isVisible() would be false for every
    // control here, since the form is never shown.
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(f->edArticlePageName->isEnabled());
  // The name offered for a category is the date and time with a "c" in front. Save fills an
  // emptied field without that letter, so the two results below differ on purpose.
  EXPECT_EQ(f->edArticlePageName->text(), "c20080131170509");
  f->edArticlePageName->clear();
  QTest::mouseClick(f->btnSave, Qt::LeftButton);
  EXPECT_EQ(f->myBlogRec().BlogPageName, "20080131170509");
}

TEST_F(EntryFormTest, CancelAndTheCloseBoxLeaveTheCallersRecord) {
  builder.entry(lark::test::Entry("Kept"));
  Open();
  int32_t key = builder.entryKeys()[0];
  // One editor serves all three runs below, so nothing from a discarded edit may show up in the
  // next one.
  DesktopRecordEditor editor(env, nullptr);
  // Shown, as the modal run shows it: a hidden dialog takes no clicks and no closing.
  Then([](QDialog& d) {
    d.show();
    static_cast<TBlogEntryForm&>(d).edTitle->setText("changed");
    Click(d, "btnCancel");
  });
  Then([](QDialog& d) {
    d.show();
    static_cast<TBlogEntryForm&>(d).edTitle->setText("changed");
    d.close();
  });
  // Both answers are queued now, because the questions come up inside the EditEntry calls below.
  prompt.yes().yes();  // discard, both times
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(EditEntry(records, editor, key));
  // The title is read from the database again, as the record in the discarded window says nothing
  // about what was stored.
  EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogTitle, "Kept");
  EXPECT_EQ(shown, (std::vector<QString>{"Blog Entry", "Blog Entry"}));
  EXPECT_EQ(prompt.questions, (std::vector<std::string>{"Discard the changes to this entry?",
                                                        "Discard the changes to this entry?"}));

  Then([](QDialog& d) {
    static_cast<TBlogEntryForm&>(d).edTitle->setText("Saved");
    Click(d, "btnSave");
  });
  EXPECT_TRUE(EditEntry(records, editor, key));
  EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogTitle, "Saved");
}

TEST_F(EntryFormTest, CancelAsksBeforeTypedTextIsLostAndNoKeepsTheEditorOpen) {
  builder.entry(lark::test::Entry("Kept"));
  Open();
  int32_t key = builder.entryKeys()[0];
  DesktopRecordEditor editor(env, nullptr);
  struct Case {
    const char* how;
    std::function<void(QDialog&)> leave;
  };
  // Three ways of leaving that must all pass the same question; a way that skips it would lose
  // typed text without warning.
  const Case cases[] = {
      {"Cancel", [](QDialog& d) { Click(d, "btnCancel"); }},
      {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close box", [](QDialog& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    prompt.questions.clear();
    // The answers are used in order: the first attempt to leave gets No and the second gets Yes.
    // Without the second the dialog would have no way to end in this step.
    prompt.no().yes();  // keep writing, then discard
    std::vector<bool> visibleAfterNo;
    // Capturing locals by reference works because the step runs inside the EditEntry call below,
    // while they still exist.
    Then([&](QDialog& d) {
      d.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
      static_cast<TBlogEntryForm&>(d).edTitle->setText("typed");
      c.leave(d);
      // Noted here and compared after the run. A failed ASSERT leaves only this step, so a list
      // that stays empty also shows that the step never got this far.
      visibleAfterNo.push_back(d.isVisible());
      EXPECT_EQ(static_cast<TBlogEntryForm&>(d).edTitle->text(), "typed");
      c.leave(d);
    });
    EXPECT_FALSE(EditEntry(records, editor, key));
    EXPECT_EQ(visibleAfterNo, std::vector<bool>{true});
    // One question for each attempt to leave. The lists grow from case to case, which is why they
    // are emptied for every round.
    EXPECT_EQ(prompt.questions.size(), 2u);
    // A hasty Enter keeps the text: the box's default answer is No.
    EXPECT_EQ(prompt.noFirstQuestions, std::vector<std::string>(2, "Discard the changes to this entry?"));
    prompt.noFirstQuestions.clear();
    EXPECT_EQ(ReadEntry(RawDb(blog), key)->BlogTitle, "Kept");
  }

  // Nothing typed: it closes at once, without a question.
  prompt.questions.clear();
  Then([](QDialog& d) {
    d.show();
    Click(d, "btnCancel");
    // Checked inside the step, since the window must already be closed when the click returns.
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_FALSE(EditEntry(records, editor, key));
  EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(EntryFormTest, CategoryButtonsPickAndClear) {
  builder.category("Cats", "cats").category("Dogs", "dogs");
  Open();
  const auto& keys = builder.categoryKeys();
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  // The picker: choose the second row and press Select.
  Then([](QDialog& d) {
    // Row 1 is the second category, Dogs, whose key is keys[1]. The step is queued before the
    // click below, as that click opens the picker and returns only when it is closed.
    auto* list = d.findChild<QTableView*>("lbList");
    list->setCurrentIndex(list->model()->index(1, 0));
    Click(d, "btnInsert");
  });
  QTest::mouseClick(f->btnCategory, Qt::LeftButton);
  EXPECT_EQ(f->cbCategory->text(), "Dogs");
  // The label shows the name but the record takes the key, so both are checked.
  EXPECT_EQ(f->myBlogRec().BlogCategory, keys[1]);

  Then([](QDialog& d) {
    auto* list = d.findChild<QTableView*>("lbList");
    list->setCurrentIndex(list->model()->index(0, 0));
    Click(d, "btnInsert");
  });
  QTest::mouseClick(f->btnAlternateCategory3, Qt::LeftButton);
  EXPECT_EQ(f->btnAlternateCategory3->text(), "Cats");
  EXPECT_EQ(f->myBlogRec().BlogCategory3, keys[0]);

  Then([](QDialog& d) { Click(d, "btnCancel"); });  // a cancelled picker changes nothing
  QTest::mouseClick(f->btnAlternateCategory2, Qt::LeftButton);
  // -1 stands for no category; the cancelled picker must leave it so.
  EXPECT_EQ(f->myBlogRec().BlogCategory2, -1);
  // The cancelled picker is counted too, which shows that it did open and that the unchanged value
  // is not due to a dead button.
  EXPECT_EQ(shown, (std::vector<QString>{"Select Category", "Select Category", "Select Category"}));

  // Clears all three at once, although only the main and the third category were set.
  QTest::mouseClick(f->btnClearCategory, Qt::LeftButton);
  BlogRec r = f->myBlogRec();
  EXPECT_EQ(r.BlogCategory, -1);
  EXPECT_EQ(r.BlogCategory2, -1);
  EXPECT_EQ(r.BlogCategory3, -1);
  EXPECT_EQ(f->cbCategory->text(), "");
  EXPECT_EQ(f->btnAlternateCategory3->text(), "...");
}

TEST_F(EntryFormTest, LinkButtonOpensOnlyAnAddress) {
  Open();
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  // An empty field and a text that is no web address are passed over in silence. The addresses
  // opened are compared after all three clicks, so a wrong call for any of them shows.
  for (const char* url : {"", "x", "http://example.com/a"}) {
    f->edURL->setText(url);
    QTest::mouseClick(f->btnGoToCoolURL, Qt::LeftButton);
  }
  EXPECT_EQ(openedUrls, std::vector<QString>{"http://example.com/a"});
}

TEST_F(EntryFormTest, HelpTopicsByMode) {
  Open();
  std::vector<QString> topics;
  env.desk->setHelpViewer(
      [&](const QString& topic, QWidget*) { topics.push_back(topic); });
  // The form is a temporary that lives to the end of the statement, long enough for the click to
  // be handled.
  QTest::mouseClick(Form(kEntryMode, NewEntryRec(clock.now()))->btnHelp, Qt::LeftButton);
  QTest::mouseClick(Form(kCategoryMode, NewCategoryRec(clock.now()))->btnHelp, Qt::LeftButton);
  EXPECT_EQ(topics, (std::vector<QString>{"Entries", "EntriesCategoryList"}));
}

TEST_F(EntryFormTest, GeometryIsTakenAndKept) {
  Open();
  // A reference to the live settings, so what a closing window writes is seen here at once and
  // what is set here reaches the next form.
  WindowGeometry& g = env.desk->settings().entry;
  QSize chosen;  // what the person sizes the window to
  g = {30, 40, 20, 20, false};  // the settings file's defaults: a size never kept
  {
    auto f = Form(kEntryMode, NewEntryRec(clock.now()));
    // The settings hold the top first and then the left, while QPoint takes x first: 30 and 40
    // become (40, 30).
    EXPECT_EQ(f->pos(), QPoint(40, 30));
    // Opens with room to write, within the screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The kept 20 by 20 is too small to use, so the window takes 800 by 600, cut to nine tenths of
    // the screen. A screen of 1000 by 600 would allow 900 by 540, giving 800 by 540, unless the
    // form's minimum is larger.
    EXPECT_EQ(f->size(), QSize(800, 600).boundedTo(screen * 0.9).expandedTo(f->minimumSize()));
    f->show();
    EXPECT_GE(f->edText->height(), 8 * QFontMetrics(f->edText->font()).lineSpacing());
    f->move(50, 60);
    // Above the minimum in both directions, or Qt would enlarge the window and the size kept would
    // not be the one asked for.
    chosen = f->minimumSize() + QSize(40, 20);
    f->resize(chosen);
    // Cancel gives up the text but still keeps the place and size; the maximised round below
    // closes with Save.
    QTest::mouseClick(f->btnCancel, Qt::LeftButton);
  }
  EXPECT_EQ(g.top, 60);
  EXPECT_EQ(g.left, 50);
  EXPECT_EQ(g.width, chosen.width());
  EXPECT_EQ(g.height, chosen.height());
  EXPECT_FALSE(g.maximised);

  g.maximised = true;
  {
    auto f = Form(kEntryMode, NewEntryRec(clock.now()));
    f->show();
    EXPECT_TRUE(f->isMaximized());
    QTest::mouseClick(f->btnSave, Qt::LeftButton);
  }
  // Closed maximised: the last normal place is kept for next time.
  EXPECT_TRUE(g.maximised);
  EXPECT_EQ(g.top, 60);
  // The maximised size must not replace the chosen one, or a window restored later would have no
  // smaller size to go back to.
  EXPECT_EQ(g.width, chosen.width());

  g = {-1, 100000, 100000, 700, false};  // out of the desktop: ignored per value
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  // The values are top, left, height and width, so 700 is the width. It is used although the
  // values beside it are refused: one bad number does not throw away the rest.
  EXPECT_EQ(f->width(), 700);
  EXPECT_NE(f->pos().x(), 100000);
  EXPECT_NE(f->height(), 100000);
}

TEST_F(EntryFormTest, FontsFollowTheDescriptions) {
  Open();
  // The fourth part is the size in points and the fifth, when 1, makes the font bold. Both
  // descriptions are set before the form is made.
  env.desk->settings().fontForm = FontDescription::Parse("Serif,0,,13,");
  env.desk->settings().fontEntryText = FontDescription::Parse("Monospace,,,15,1");
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  EXPECT_EQ(f->font().family(), "Serif");
  EXPECT_EQ(f->font().pointSize(), 13);
  for (QWidget* w : std::initializer_list<QWidget*>{f->edTitle, f->edText, f->edDate, f->edTime,
                                                    f->edURL, f->cbEntryType,
                                                    f->edArticlePageName}) {
    EXPECT_EQ(w->font().family(), "Monospace") << w->objectName().toStdString();
    EXPECT_EQ(w->font().pointSize(), 15);
    EXPECT_TRUE(w->font().bold());
  }
  // The keywords field is not among those with the entry font and keeps the font of the form.
  EXPECT_EQ(f->edBlogKeywords->font().family(), "Serif");
}

TEST_F(EntryFormTest, WhatIsTypedIsCopiedAtEveryTabChangeAndOnATimer) {
  builder.entry(lark::test::Entry("Original"));
  Open();
  int32_t key = builder.entryKeys()[0];
  // The copy is tied to this blog, the mode and the key of the entry, so that recovered text can
  // be led back to the record it belongs to.
  RecoveryCopy copy(blog.path(), kEntryMode, key);
  auto f = Form(kEntryMode, *ReadEntry(RawDb(blog), key));
  f->setRecovery(&copy);
  f->show();
  auto* timer = f->findChild<QTimer*>("recoveryTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  // The interval limits how much typing a crash can cost: at most five seconds of it.
  EXPECT_LE(timer->interval(), 5000);

  f->pcEntry->setCurrentIndex(1);  // nothing typed yet: no copy
  EXPECT_FALSE(RecoveryCopy::Read(blog.path(), kEntryMode));

  f->edTitle->setText("Half written");
  f->memBlogSidebar->setPlainText("side\nbar");
  // The change of tab writes the copy at once, without waiting for the timer.
  f->pcEntry->setCurrentIndex(2);
  std::optional<RecoveredRecord> saved = RecoveryCopy::Read(blog.path(), kEntryMode);
  // Stops here if there is no copy, as the lines below read through the optional.
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->targetKey, key);
  EXPECT_EQ(saved->rec.BlogTitle, "Half written");
  // The copy holds the record as it would be saved, with the typed LF already turned into CR LF.
  EXPECT_EQ(saved->rec.BlogSidebar, "side\r\nbar");

  f->edTitle->setText("More");
  // Raises the timer's signal directly, so the test need not wait out the interval. The tab stays
  // the same, so the new title can only have been copied by the timer.
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
  EXPECT_EQ(RecoveryCopy::Read(blog.path(), kEntryMode)->rec.BlogTitle, "More");
  QTest::mouseClick(f->btnCancel, Qt::LeftButton);
  // Once the window is closed the timer must be still, or it could write a copy of text that has
  // already been dealt with.
  EXPECT_FALSE(timer->isActive());
}

TEST_F(EntryFormTest, ShowsTheBlogsFormattingAndGivesTheBarItsMarks) {
  const std::pair<int, const char*> cases[] = {
      {0, "Formatting: your own HTML"}, {1, "Formatting: line breaks by Larkpage"}, {2, "Formatting: Markdown"}};
  // The name shown hides the fixture's list of dialog titles inside this loop.
  for (const auto& [format, shown] : cases) {
    SCOPED_TRACE(format);
    // Each format gets a blog of its own. The folder is declared first and so destroyed last,
    // after the form and the database that use it.
    lark::test::TempDir d;
    lark::test::BlogBuilder b(d / "blog.zdb");
    b.options([format](BlogOptionsRec& o) { o.HtmlFormatting = format; });
    b.build();
    BlogDb other(d.path());
    RecordContext otherRecords{other, prompt, status, clock};
    other.OpenBlogFile(d / "blog.zdb", prompt);
    // The tables are the fixture's and are not attached to this blog. The form is pointed at it
    // through the records.
    EditorEnv otherEnv{tables, otherRecords};
    TBlogEntryForm f(otherEnv);
    EXPECT_EQ(f.lblFormatting->text(), shown);
    EXPECT_EQ(f.htmlBar()->markdown(), format == 2);
    other.CloseBlogFile();
  }
}

TEST_F(EntryFormTest, RunTogetherParagraphsOfOwnHtmlAreOfferedAnotherFormattingOncePerBlog) {
  Open();
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  EXPECT_FALSE(f->pnlFormattingOffer->isVisible());
  // Typed key by key, as the offer has to appear while a person is writing. Two Returns make the
  // blank line that HTML would run together.
  QTest::keyClicks(f->edText, "First paragraph.");
  QTest::keyClick(f->edText, Qt::Key_Return);
  QTest::keyClick(f->edText, Qt::Key_Return);
  QTest::keyClicks(f->edText, "Second");
  // Waits for the offer instead of expecting it at once, so it may be raised a little after the
  // last key.
  ASSERT_TRUE(test::WaitFor([&] { return f->pnlFormattingOffer->isVisible(); }));
  QTest::mouseClick(f->btnKeepOwnHtml, Qt::LeftButton);
  EXPECT_FALSE(f->pnlFormattingOffer->isVisible());
  // Offered once: more of the same text does not bring it back.
  QTest::keyClick(f->edText, Qt::Key_Return);
  QTest::keyClick(f->edText, Qt::Key_Return);
  QTest::keyClicks(f->edText, "Third");
  QTest::qWait(0);
  // Keeping one's own HTML is not a change of format: the blog's option stays 0.
  EXPECT_EQ(blog.options().HtmlFormatting, 0);

  // Once per blog: the next editor window, opened on such a text, does not ask again.
  BlogRec rec = NewEntryRec(clock.now());
  // The same blank line, but in the stored form with CR LF and present when the window opens, so
  // no typing is needed to find it.
  rec.BlogText = "One.\r\n\r\nTwo.";
  auto kept = Form(kEntryMode, rec);
  kept->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(kept.get()));
  EXPECT_FALSE(kept->pnlFormattingOffer->isVisible());
  QTest::mouseClick(kept->btnCancel, Qt::LeftButton);
  // The answer is kept in the program's settings under the path of the blog, which is how a second
  // window knows of it.
  ASSERT_EQ(env.desk->settings().formattingKept, std::vector<std::string>{blog.path().string()});

  // For a blog whose writer has not answered, a new window on such a text offers it at
  // once; Markdown switches the blog, saved in its options, and the bar follows.
  env.desk->settings().formattingKept.clear();
  auto g = Form(kEntryMode, rec);
  g->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
  EXPECT_TRUE(g->pnlFormattingOffer->isVisible());
  QTest::mouseClick(g->btnUseMarkdown, Qt::LeftButton);
  EXPECT_FALSE(g->pnlFormattingOffer->isVisible());
  EXPECT_EQ(g->lblFormatting->text(), "Formatting: Markdown");
  EXPECT_TRUE(g->htmlBar()->markdown());
  // Reads the options from the blog again, so the next check sees what was saved and not just the
  // value in memory.
  blog.LoadOptions();
  EXPECT_EQ(blog.options().HtmlFormatting, 2);
  // Switching is no answer to remember: the blog uses other formatting now.
  EXPECT_TRUE(env.desk->settings().formattingKept.empty());

  // Text with paragraph tags is left alone.
  blog.options().HtmlFormatting = 0;
  // Back to own HTML, or the Markdown set above would keep the offer away and the paragraph tags
  // would prove nothing.
  blog.SaveOptions();
  rec.BlogText = "<p>One.</p>\r\n\r\n<p>Two.</p>";
  auto h = Form(kEntryMode, rec);
  h->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(h.get()));
  EXPECT_FALSE(h->pnlFormattingOffer->isVisible());
  QTest::mouseClick(h->btnCancel, Qt::LeftButton);
}

TEST_F(EntryFormTest, PageNameFromTheTitleIsReadableAndUniqueInTheBlog) {
  // The name is taken by an entry and its -2 form by a category, so the button has to look through
  // both kinds.
  builder.entry(lark::test::Entry("Old", kArticlePage).page("summer-trip"));
  builder.category("Trips", "summer-trip-2");
  Open();
  const int32_t own = builder.entryKeys()[0];
  BlogRec rec = NewEntryRec(clock.now());
  rec.BlogPageType = kArticlePage;
  auto f = Form(kEntryMode, rec);
  EXPECT_TRUE(f->btnPageNameFromTitle->isEnabled());
  f->edTitle->setText("Summer Trip!");
  QTest::mouseClick(f->btnPageNameFromTitle, Qt::LeftButton);
  // The title becomes lower case, its space a hyphen and the "!" is dropped. summer-trip and
  // summer-trip-2 are both in use, so the first free number is 3.
  EXPECT_EQ(f->edArticlePageName->text(), "summer-trip-3");
  // The entry that has the name keeps it.
  BlogRec mine = *ReadEntry(RawDb(blog), own);
  // Loaded with its key, by which the search can tell the entry's own name from one used
  // elsewhere.
  auto g = Form(kEntryMode, mine);
  g->edTitle->setText("Summer trip");
  QTest::mouseClick(g->btnPageNameFromTitle, Qt::LeftButton);
  EXPECT_EQ(g->edArticlePageName->text(), "summer-trip");
  // A blog entry has no page name, so no button either.
  ChooseType(*g, kBlogEntry);
  EXPECT_FALSE(g->btnPageNameFromTitle->isEnabled());
  // The category editor: the same button, its own name not counted.
  BlogRec category = *ReadCategoryRec(blog, builder.categoryKeys()[0]);
  auto c = Form(kCategoryMode, category);
  EXPECT_TRUE(c->btnPageNameFromTitle->isEnabled());
  c->edTitle->setText("Summer Trip 2");
  QTest::mouseClick(c->btnPageNameFromTitle, Qt::LeftButton);
  // The 2 comes from the title itself. The only holder of the name is this category, so no further
  // number is added.
  EXPECT_EQ(c->edArticlePageName->text(), "summer-trip-2");
  // The entry's name is taken; the next free one is the category's own.
  c->edTitle->setText("Summer Trip");
  QTest::mouseClick(c->btnPageNameFromTitle, Qt::LeftButton);
  EXPECT_EQ(c->edArticlePageName->text(), "summer-trip-2");
}

TEST_F(EntryFormTest, KeyboardSavesAndOpensHelp) {
  Open();
  std::vector<QString> topics;
  env.desk->setHelpViewer([&](const QString& topic, QWidget*) { topics.push_back(topic); });
  auto f = Form(kEntryMode, NewEntryRec(clock.now()));
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
  // Qt matches window shortcuts against the active window, so the form is made active before the
  // keys are sent.
  f->activateWindow();
  QTest::keyClick(f.get(), Qt::Key_F1);
  EXPECT_EQ(topics, std::vector<QString>{"Entries"});
  QTest::keyClicks(f->edTitle, "Typed");
  // Sent to the title field, where a person's focus would be, so Ctrl+S must work from inside a
  // control and close the window just as the Save button does.
  QTest::keyClick(f->edTitle, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(f->myBlogResult, DialogResult::Accepted);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->myBlogRec().BlogTitle, "Typed");
}

}  // namespace
}  // namespace lark::desk
