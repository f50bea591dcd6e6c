// The blog option dialogs: every control shows its option and gives it back, the
// special mappings, Save and Cancel on the open blog, and the template choice.
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>

#include "widgets/tiled_title_bar.h"
#include "options/ui/opt_adv.h"
#include "options/ui/opt_basic.h"
#include "options/ui/opt_ftp.h"
#include "options/ui/opt_rss.h"
#include "options/ui/opt_template.h"
#include "options/ui/opt_var.h"
#include "store/blog_db.h"
#include "store/blog_options.h"
#include "base/text.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"
#include "widgets/mnemonics.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using desk::OptionDialogEnv;
using desk::OptionsFrame;

// Every field away from its default and inside what its control can show, so that a
// control wired to the wrong field, or not read back, changes the record.
BlogOptionsRec Sample() {
  // SetDefaultOptions fills the whole record first, so a field that is not assigned below still
  // holds a definite value and the records can be compared as a whole.
  BlogOptionsRec o;
  SetDefaultOptions(o, "/opt/larkpage");
  int n = 0;
  // The running number makes each text different even where the words are alike: the title ends in
  // 1, the address in 2 and the home page name becomes "home 3". A control that loads from another
  // text field therefore cannot give back an equal record.
  auto text = [&n](const char* what) { return std::string(what) + " " + std::to_string(++n); };
  o.BlogTitle = text("Title <b>&amp;</b>");
  o.BlogUrl = text("http://example.org/blog/");
  // The list numbers here must exist in their lists, since a number outside a list is saved as -1
  // and the round trip would fail. 12 is shown as "13" among the entries 1 to 25, and 7 is
  // accepted as a date format while 8 is not.
  o.IndexEntries = 12;
  o.ArchiveByDate = 2;
  o.ArchiveByCategory = 3;
  o.EntryDateFormat = 7;
  // Carriage return and line feed, with a break at the very end. A plain text edit works with
  // single line feeds inside, so the dialog has to restore the original breaks for an unchanged
  // save to give back the same bytes.
  o.About = "About me\r\nsecond line\r\n";
  o.HtmlFormatting = 1;
  o.IndexPageName = text("home");
  o.ArchiveIndexPageName = text("arch");
  o.ArticleIndexLink = 1;
  o.ArticleIndexPageName = text("arts");
  o.ArticleIndexGrouping = 1;
  o.HtmlExtension = 1;
  o.CoolLinkCaption = text("cool");
  o.IndexPageCaption = text("home caption");
  o.ArchiveIndexCaption = text("arch caption");
  o.ArticleIndexCaption = text("art caption");
  o.ReadArticleCaption = text("read");
  o.ParentSiteCaption = text("parent");
  o.ParentSiteUrl = text("http://parent.example/");
  o.TemplateFile = "@default.tem";
  o.FtpSite = text("ftp.example.org");
  // The port is kept as text. The trailing letter checks that the dialog does not turn it into a
  // number on the way.
  o.FtpPort = "2121x";
  o.FtpTargetDirectory = text("/www");
  o.FtpUserid = text("me");
  // The two escaped bytes are one letter in UTF-8, so the password also checks the conversion to
  // QString and back.
  o.FtpPassword = "s3cr*t p\xC3\xA4ss";
  o.FtpPassiveMode = 1;
  o.ShowFtpConversation = 1;
  o.SimultaneousUploads = 5;
  o.ConnectionSecurity = 2;
  o.TrustedCertificateFile = text("/etc/ssl/site.pem");
  o.Rss091PageName = text("old.rss");
  o.Rss20PageName = text("new.xml");
  o.RssChannelTitle = text("channel");
  o.RssChannelLink = text("http://example.org/blog/index.html");
  // Bare line feeds this time, unlike the About text. An unchanged save has to keep whichever kind
  // of line break the record came with.
  o.RssDescription = "line one\nline two";
  o.RssItemText = 1;
  o.RssItemEntries = 75;
  o.Rss091Feed = 0;
  // These five flags alternate 1, 0, 1, 0, 1, so a box that loads from its neighbour's field gives
  // back a changed record.
  o.AtomFeed = 1;
  o.JsonFeed = 0;
  o.SitemapFile = 1;
  o.HeadTags = 0;
  o.SiteSearch = 1;
  o.BackupLocation = text("/backups");
  o.BackupsToKeep = 9;
  o.DefaultKeywords = text("kw");
  o.DefaultDescription = text("desc");
  // Tags 0 to 4 are edited in one-line fields and tags 5 to 9 in memos, so only the second half
  // may contain a line break.
  for (int i = 0; i < 10; ++i) o.CustomTags[i] = text(i < 5 ? "tag" : "tag\nwith lines");
  o.TitleArchiveByMonth = text("by month");
  o.TitleArticleIndex = text("art index");
  o.TitleDailyEntries = text("daily");
  o.TitleWeeklyEntries = text("weekly");
  o.ArticleIndexTeasers = 1;
  o.CategoryIndexPageName = text("cats");
  o.CategoryIndexCaption = text("cat caption");
  o.TitleCategoryIndex = text("cat index");
  o.CategoryIndexInNavBar = 0;
  o.CategoryIndexTeasers = 1;
  o.ArchiveMetaDescription = 1;
  o.PageNamePrefix = text("pre-");
  o.PublishingLocation = 1;
  o.FileCopyDestination = text("/srv/site");
  o.RecentEntriesOnHomePage = 0;
  o.RecentEntriesPageName = text("recent");
  o.RecentEntriesLinkCaption = text("recent caption");
  o.RecentEntriesPageTitle = text("recent title");
  o.RecentEntriesInNavBar = 1;
  o.ArticleListStyle = 3;
  o.CategoryListStyle = 2;
  o.VersionsPerEntry = 12;
  o.VersionDays = 30;
  o.HoldFutureEntries = 1;
  return o;
}

BlogOptionsRec Defaults() {
  // A new record on every call: a test can change its own copy and still call this again for an
  // untouched one to build the expected result from.
  BlogOptionsRec o;
  SetDefaultOptions(o, "/opt/larkpage");
  return o;
}

// The six dialogs, made alike so that one test can walk them all.
struct DialogKind {
  // Used only in the failure trace, to tell which pass of a loop went wrong.
  const char* name;
  // Builds a new form on each call, so no test inherits the state that an earlier pass left in a
  // dialog.
  std::function<std::unique_ptr<OptionsFrame>(const OptionDialogEnv&)> make;
  // The window title, the caption on the title bar and the topic that Help asks for. Title and
  // caption are kept apart because they can differ, as they do for the custom variables dialog.
  QString title, heading, topic;
};

std::vector<DialogKind> AllDialogs() {
  // A lambda's type parameter can only be deduced from an argument, so the form class is passed
  // wrapped in an empty std::type_identity value. No form is created here; that happens when the
  // returned function is called with an environment.
  auto maker = [](auto tag) {
    using Form = typename decltype(tag)::type;
    return [](const OptionDialogEnv& env) -> std::unique_ptr<OptionsFrame> {
      return std::make_unique<Form>(env);
    };
  };
  return {
      {"basic", maker(std::type_identity<desk::TOptBasicForm>{}), "Basic Options",
       "Basic Options", "OptionsBasic"},
      {"advanced", maker(std::type_identity<desk::TOptAdvancedForm>{}), "Advanced Options",
       "Advanced Options", "OptionsAdvanced"},
      {"template", maker(std::type_identity<desk::TOptTemplateForm>{}), "Template Options",
       "Template Options", "OptionsTemplate"},
      {"rss", maker(std::type_identity<desk::TOptRSSForm>{}), "RSS Options", "RSS Options",
       "OptionsRSS"},
      {"ftp", maker(std::type_identity<desk::TOptFTPForm>{}), "FTP Options", "FTP Options",
       "OptionsFTP"},
      {"custom", maker(std::type_identity<desk::TOptCustomVariables>{}), "OptCustomVariables",
       "Custom Variables", "OptionsCustomVariables"},
  };
}

using test::Click;
using test::WhenModalShows;

// Gives the dialogs an environment in which everything that would leave the process is replaced.
// Prompts and status messages go to recording objects, help topics and addresses go into lists,
// and the file and folder choosers answer at once from nextFile and nextFolder. A test sets the
// answer, clicks the button and then reads the lists.
class OptionDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    // The environment holds pointers to members of the fixture, and the lambdas below capture
    // this, so a form made from env must not be used after the test object is gone.
    env.programFolder = program;
    env.prompt = &prompt;
    env.status = &status;
    env.openHelpTopic = [this](const QString& topic) { helpTopics << topic; };
    env.openUrl = [this](const QString& url) { openedUrls << url; };
    // Returns at once instead of opening a chooser that would block the test. The filter is
    // recorded because it is the part of the request that a test checks; an empty nextFile stands
    // for a cancelled choice.
    env.chooseOpenFile = [this](QWidget*, const QString&, const QString&, const QString& filter) {
      fileFilters << filter;
      return nextFile;
    };
    // Records the folder the chooser would have started in, then answers with nextFolder; an empty
    // answer stands for a cancel.
    env.chooseFolder = [this](QWidget*, const QString&, const QString& start) {
      folderStarts << start;
      return nextFolder;
    };
  }

  // Shows the form with `options`, clicks Save and returns what it hands out.
  BlogOptionsRec saveUnchanged(OptionsFrame& form, const BlogOptionsRec& options) {
    form.setOptionsRec(options);
    form.show();
    Click(form.btnSave);
    // EXPECT and not ASSERT, because ASSERT leaves with a bare return, which does not compile in a
    // function that returns a value.
    EXPECT_EQ(form.optionsResult(), desk::DialogResult::Accepted);
    EXPECT_FALSE(form.isVisible());
    return form.optionsRec();
  }

  // Declared first because program is built from it. Members are destroyed in reverse order, so
  // the temporary folder also outlives the members after it.
  test::TempDir dir;
  fs::path program = dir / "program";
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  OptionDialogEnv env;
  QStringList helpTopics, openedUrls, fileFilters, folderStarts;
  // The answers for the next chooser calls. They stay in force until a test changes them, so two
  // clicks in a row get the same answer.
  QString nextFile, nextFolder;
};

// The whole record is compared, not just the fields a dialog shows, so each dialog must also pass
// on untouched the fields that belong to the other five.
TEST_F(OptionDialogsTest, EveryDialogGivesBackTheRecordItWasGivenAfterSave) {
  for (const DialogKind& kind : AllDialogs()) {
    // Sample checks values away from the defaults, and Defaults checks the record a new blog
    // starts with. Both must survive a save in which nothing was edited.
    for (const BlogOptionsRec& record : {Sample(), Defaults()}) {
      SCOPED_TRACE(kind.name);
      auto form = kind.make(env);
      EXPECT_EQ(saveUnchanged(*form, record), record);
    }
  }
}

TEST_F(OptionDialogsTest, EveryDialogHasItsFrame) {
  for (const DialogKind& kind : AllDialogs()) {
    SCOPED_TRACE(kind.name);
    auto form = kind.make(env);
    form->setOptionsRec(Sample());
    // A fixed size before showing, so that the comparison with the right edge below works from a
    // known width of 700.
    form->resize(700, 500);
    form->show();
    EXPECT_EQ(form->windowTitle(), kind.title);
    EXPECT_EQ(form->titleBar()->caption(), kind.heading);
    EXPECT_TRUE(form->isModal());
    // Help, Cancel, Save from left to right, 4 pixels apart, at the right of the bar.
    QRect help = form->btnHelp->geometry(), cancel = form->btnCancel->geometry(),
          save = form->btnSave->geometry();
    EXPECT_EQ(lark::desk::WithoutMnemonic(form->btnHelp->text()), "Help");
    EXPECT_EQ(lark::desk::WithoutMnemonic(form->btnCancel->text()), "Cancel");
    EXPECT_EQ(lark::desk::WithoutMnemonic(form->btnSave->text()), "Save");
    // QRect::right() is left plus width minus 1, the last pixel inside the rectangle, hence the
    // extra 1. If Help ends at pixel 179 and Cancel starts at 184, the gap is 184 - 179 - 1 = 4.
    EXPECT_EQ(cancel.left() - help.right() - 1, 4);
    EXPECT_EQ(save.left() - cancel.right() - 1, 4);
    EXPECT_GT(save.right(), form->width() - 40);
    form->resize(900, 500);
    // Lets pending resize and layout events run before the geometry is read again; otherwise the
    // buttons could still be at their old places.
    QApplication::processEvents();
    EXPECT_EQ(form->btnSave->geometry().left() - form->btnCancel->geometry().right() - 1, 4);
    // The buttons must follow the right edge: after widening from 700 to 900, Save has to end
    // beyond pixel 860.
    EXPECT_GT(form->btnSave->geometry().right(), 900 - 40);

    Click(form->btnHelp);
    EXPECT_TRUE(form->isVisible()) << "Help leaves the dialog open";
    // ASSERT, because back() on an empty list is not allowed.
    ASSERT_FALSE(helpTopics.isEmpty());
    EXPECT_EQ(helpTopics.back(), kind.topic);
    form->reject();
  }
}

// Changes every kind of control a dialog has, so that Cancel has something to ignore.
void TouchEveryControl(QWidget* form) {
  // findChildren searches the whole widget tree, so fields nested in panels are reached too.
  // Read-only fields are skipped, since a user could not type into them.
  for (auto* edit : form->findChildren<QLineEdit*>())
    if (!edit->isReadOnly()) QTest::keyClicks(edit, "zz");
  for (auto* memo : form->findChildren<QPlainTextEdit*>())
    if (!memo->isReadOnly()) memo->setPlainText("changed");
  // Steps to the next entry and wraps round at the end: with 25 entries, index 24 goes to 0, and a
  // list without a selection goes from -1 to 0. The guard on the count avoids a remainder by zero
  // for an empty list and skips a list that has nothing else to choose.
  for (auto* list : form->findChildren<QComboBox*>())
    if (list->count() > 1) list->setCurrentIndex((list->currentIndex() + 1) % list->count());
  for (auto* box : form->findChildren<QCheckBox*>()) box->toggle();
}

TEST_F(OptionDialogsTest, CancelAndClosingHandOutNothing) {
  // A package of ten records, numbered 0 to 9, for the template dialog to find. The literal is
  // split after the first \x01 because a hex escape swallows every hex digit that follows: joined,
  // \x01a would become the single byte 0x1A.
  test::WriteFileBytes(program / "a.tem", std::string("0\x01" "a\r\n1\x01\r\n2\x01\r\n3\x01\r\n"
                                                      "4\x01\r\n5\x01\r\n6\x01\r\n7\x01\r\n"
                                                      "8\x01\r\n9\x01\r\n"));
  for (const DialogKind& kind : AllDialogs()) {
    SCOPED_TRACE(kind.name);
    // The Cancel button and closing the window must end in the same state, so every dialog is left
    // once by each way.
    for (bool byClose : {false, true}) {
      auto form = kind.make(env);
      form->setOptionsRec(Sample());
      form->show();
      TouchEveryControl(form.get());
      if (byClose)
        form->close();
      else
        Click(form->btnCancel);
      // Both results are checked: the dialog's own and the one QDialog keeps, which a caller of
      // exec() would get.
      EXPECT_EQ(form->optionsResult(), desk::DialogResult::Cancelled);
      EXPECT_EQ(form->result(), QDialog::Rejected);
      EXPECT_FALSE(form->isVisible());
    }
  }
}

// Each block edits a few controls of one dialog and compares the whole record with the defaults
// plus exactly those changes. An edit that also disturbs another field fails as well as one that
// does not arrive.
TEST_F(OptionDialogsTest, EditedControlsReachTheirFields) {
  desk::TOptBasicForm basic(env);
  basic.setOptionsRec(Defaults());
  basic.show();
  // Selected first, so that the typing replaces the default title instead of adding to it.
  basic.edBlogTitle->selectAll();
  QTest::keyClicks(basic.edBlogTitle, "My Blog");
  basic.cbBlogIndexEntries->setCurrentText("10");
  basic.cbBlogEntryDateFormat->setCurrentText("DD-MM-YYYY");
  basic.memBlogAbout->setPlainText("all\nabout");
  Click(basic.btnSave);
  BlogOptionsRec expected = Defaults();
  expected.BlogTitle = "My Blog";
  // The list counts from 1 and the record from 0, so choosing "10" stores 9.
  expected.IndexEntries = 9;
  expected.EntryDateFormat = 5;
  expected.About = "all\nabout";
  EXPECT_EQ(basic.optionsRec(), expected);

  desk::TOptAdvancedForm adv(env);
  adv.setOptionsRec(Defaults());
  adv.show();
  adv.cbCategoryIndexNavBar->setChecked(false);
  adv.cbIncludeArticleTeasers->setChecked(true);
  adv.cbCategoryListStyle->setCurrentText("Numbered List <OL>");
  // Nothing is selected here, so the key is added to the default name and "index" becomes
  // "index2".
  QTest::keyClicks(adv.edBlogIndexName, "2");
  Click(adv.btnSave);
  expected = Defaults();
  expected.CategoryIndexInNavBar = 0;
  expected.ArticleIndexTeasers = 1;
  expected.CategoryListStyle = 3;
  expected.IndexPageName = "index2";
  EXPECT_EQ(adv.optionsRec(), expected);

  // The history and scheduling section.
  desk::TOptAdvancedForm history(env);
  history.setOptionsRec(Defaults());
  history.show();
  EXPECT_EQ(history.spnVersionsPerEntry->value(), 50);
  EXPECT_EQ(history.spnVersionDays->value(), 0);
  EXPECT_FALSE(history.cbHoldFutureEntries->isChecked());
  EXPECT_EQ(lark::desk::WithoutMnemonic(history.cbHoldFutureEntries->text()), "Hold entries dated in the future");
  // Zero must be stored as 0 and not fall back to the default of 50.
  history.spnVersionsPerEntry->setValue(0);
  history.spnVersionDays->setValue(90);
  history.cbHoldFutureEntries->setChecked(true);
  Click(history.btnSave);
  expected = Defaults();
  expected.VersionsPerEntry = 0;
  expected.VersionDays = 90;
  expected.HoldFutureEntries = 1;
  EXPECT_EQ(history.optionsRec(), expected);

  desk::TOptCustomVariables custom(env);
  BlogOptionsRec crlf = Defaults();
  // Tag 6 is given carriage return and line feed so that the save has a line break style to keep.
  // It appears in memo 1, because the memos start at tag 5.
  crlf.CustomTags[6] = "first\r\nsecond";
  custom.setOptionsRec(crlf);
  custom.show();
  custom.edCustomTagMemo[1]->setPlainText("first\nsecond\nthird");
  // The one-line fields have no offset: field 2 is tag 2, while memo 1 is tag 6.
  QTest::keyClicks(custom.edCustomTagLine[2], "three");
  Click(custom.btnSave);
  expected = crlf;
  expected.CustomTags[6] = "first\r\nsecond\r\nthird";  // keeps the text's own line breaks
  expected.CustomTags[2] = "three";
  EXPECT_EQ(custom.optionsRec(), expected);
}

TEST_F(OptionDialogsTest, BasicOptionsShowEntriesOneMoreThanStored) {
  desk::TOptBasicForm form(env);
  BlogOptionsRec o = Defaults();
  ASSERT_EQ(o.IndexEntries, 5);
  form.setOptionsRec(o);
  EXPECT_EQ(form.cbBlogIndexEntries->currentText(), "6");
  // The entries run from 1 to 25, which stand for the stored numbers 0 to 24.
  EXPECT_EQ(form.cbBlogIndexEntries->count(), 25);

  struct Case {
    // Stored 0 and 24 are the two ends of the list and show "1" and "25". 25 and -1 lie just
    // outside, so the list shows nothing and the save stores -1, whatever the number was before.
    int32_t stored;
    QString shown;
    int32_t saved;
  } cases[] = {{0, "1", 0}, {24, "25", 24}, {25, "", -1}, {-1, "", -1}};
  for (const Case& c : cases) {
    o.IndexEntries = c.stored;
    desk::TOptBasicForm f(env);
    EXPECT_EQ(saveUnchanged(f, o).IndexEntries, c.saved) << c.stored;
    // Loads the record a second time into the form that was just saved, so the text compared is
    // what loading shows, including the empty selection.
    f.setOptionsRec(o);
    EXPECT_EQ(f.cbBlogIndexEntries->currentText(), c.shown) << c.stored;
  }
}

TEST_F(OptionDialogsTest, ListsShowNothingForNumbersOutsideThemAndStoreMinusOne) {
  BlogOptionsRec o = Defaults();
  // These numbers lie just past the end of their lists: Sample keeps 3, 7 and 1 for the same three
  // fields, while 4, 8 and 2 no longer match an entry. The list style below tries the other side
  // with a negative number.
  o.ArchiveByCategory = 4;
  o.EntryDateFormat = 8;
  o.HtmlExtension = 2;
  o.ArticleListStyle = -3;
  desk::TOptBasicForm basic(env);
  basic.setOptionsRec(o);
  EXPECT_EQ(basic.cbCategory->currentIndex(), -1);
  EXPECT_EQ(basic.cbBlogEntryDateFormat->currentIndex(), -1);
  BlogOptionsRec b = saveUnchanged(basic, o);
  // An unmatched number is not kept: opening and saving without an edit turns the 4 into -1.
  EXPECT_EQ(b.ArchiveByCategory, -1);
  EXPECT_EQ(b.EntryDateFormat, -1);
  desk::TOptAdvancedForm adv(env);
  BlogOptionsRec a = saveUnchanged(adv, o);
  EXPECT_EQ(a.HtmlExtension, -1);
  EXPECT_EQ(a.ArticleListStyle, -1);
}

TEST_F(OptionDialogsTest, SimultaneousUploadsOffersAutomaticAndOneToEightAndSavesTheNearerEnd) {
  struct Case {
    int stored, shown;
    const char* text;
  };
  // 0 is a real setting and reads "automatic". Numbers beyond the range move to the nearer end: -2
  // opens as 0 and 9 opens as 8, and the save stores the number shown, so the stored 9 is replaced
  // by 8.
  for (const Case& c : {Case{3, 3, "3"}, Case{0, 0, "automatic"}, Case{-2, 0, "automatic"},
                        Case{1, 1, "1"}, Case{9, 8, "8"}, Case{8, 8, "8"}}) {
    BlogOptionsRec o = Defaults();
    o.SimultaneousUploads = c.stored;
    desk::TOptFTPForm form(env);
    form.setOptionsRec(o);
    EXPECT_EQ(form.seSimultaneousUploads->minimum(), 0);
    EXPECT_EQ(form.seSimultaneousUploads->maximum(), 8);
    EXPECT_EQ(form.seSimultaneousUploads->value(), c.shown) << c.stored;
    EXPECT_EQ(form.seSimultaneousUploads->text(), c.text) << c.stored;
    EXPECT_EQ(saveUnchanged(form, o).SimultaneousUploads, c.shown) << c.stored;
  }
}

TEST_F(OptionDialogsTest, CheckBoxesTickAsPublishingReadsThemAndStoreOneOrZero) {
  BlogOptionsRec o = Defaults();
  // The two boxes follow different rules. Passive mode is ticked by 2 but not by -4, while showing
  // the conversation is ticked by -1 and only left off by 0. Saving then reduces either one to
  // plain 1 or 0.
  o.FtpPassiveMode = 2;
  o.ShowFtpConversation = -1;
  o.RecentEntriesInNavBar = 2;  // only 1 ticks an ordinary box
  desk::TOptFTPForm ftp(env);
  ftp.setOptionsRec(o);
  EXPECT_TRUE(ftp.cbPassiveMode->isChecked());
  EXPECT_TRUE(ftp.cbShowResponses->isChecked());
  BlogOptionsRec saved = saveUnchanged(ftp, o);
  EXPECT_EQ(saved.FtpPassiveMode, 1);
  EXPECT_EQ(saved.ShowFtpConversation, 1);

  o.FtpPassiveMode = -4;
  o.ShowFtpConversation = 0;
  desk::TOptFTPForm off(env);
  saved = saveUnchanged(off, o);
  EXPECT_EQ(saved.FtpPassiveMode, 0);
  EXPECT_EQ(saved.ShowFtpConversation, 0);

  // The record still holds 2 for the navigation bar flag. The box opens unticked, so saving turns
  // that 2 into 0.
  desk::TOptAdvancedForm adv(env);
  adv.setOptionsRec(o);
  EXPECT_FALSE(adv.cbBlogRecentEntriesPageNavbar->isChecked());
  EXPECT_EQ(saveUnchanged(adv, o).RecentEntriesInNavBar, 0);
}

TEST_F(OptionDialogsTest, RssItemCounts) {
  BlogOptionsRec o = Defaults();
  o.RssItemEntries = 30;  // from a hand-edited file
  desk::TOptRSSForm odd(env);
  odd.setOptionsRec(o);
  // Other lists show nothing for a number they do not offer, but this one settles on an entry: 30
  // opens as "25", and a save without edits stores 25.
  EXPECT_EQ(odd.cbBlogRSSNumberOfItems->currentText(), "25");
  EXPECT_EQ(saveUnchanged(odd, o).RssItemEntries, 25);

  desk::TOptRSSForm hundred(env);
  hundred.setOptionsRec(Defaults());
  EXPECT_EQ(hundred.cbBlogRSSNumberOfItems->currentText(), "10");
  hundred.show();
  hundred.cbBlogRSSNumberOfItems->setCurrentText("100");
  Click(hundred.btnSave);
  EXPECT_EQ(hundred.optionsRec().RssItemEntries, 100);

  desk::TOptRSSForm suppress(env);
  o = Defaults();
  // Makes sure the default is 1, because the next check relies on it: the box is ticked by a
  // stored 1, with no inversion despite the word Suppress in its name.
  ASSERT_EQ(o.Rss091Feed, 1);
  suppress.setOptionsRec(o);
  EXPECT_TRUE(suppress.cbBlogRSSSuppress091->isChecked());
  EXPECT_EQ(suppress.cbBlogRSSItemText->itemText(1),
            "Show First Few Lines Only (no HTML formatting)");
}

TEST_F(OptionDialogsTest, SearchEngineAndFeedChoicesAreOffInANewBlogAndSaveAsTicked) {
  desk::TOptRSSForm form(env);
  form.setOptionsRec(Defaults());
  QCheckBox* boxes[] = {form.cbAtomFeed, form.cbJsonFeed, form.cbSitemap, form.cbHeadTags,
                        form.cbSiteSearch};
  // The object name is printed because all five boxes go through one line, and the failure alone
  // would not tell which was ticked.
  for (QCheckBox* box : boxes) EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  form.show();
  // Three boxes are ticked and two left alone, so the save is checked for both outcomes, and for
  // not spreading a tick to a neighbour.
  form.cbJsonFeed->setChecked(true);
  form.cbHeadTags->setChecked(true);
  form.cbSiteSearch->setChecked(true);
  Click(form.btnSave);
  const BlogOptionsRec saved = form.optionsRec();
  EXPECT_EQ(saved.AtomFeed, 0);
  EXPECT_EQ(saved.JsonFeed, 1);
  EXPECT_EQ(saved.SitemapFile, 0);
  EXPECT_EQ(saved.HeadTags, 1);
  EXPECT_EQ(saved.SiteSearch, 1);
}

TEST_F(OptionDialogsTest, PublishingLocationOutsideTheListOpensAsFtpAndSavesZero) {
  BlogOptionsRec o = Defaults();
  // 7 matches no entry. Here the list falls back to its first one, so the save stores 0 and not
  // the -1 that other lists give.
  o.PublishingLocation = 7;
  desk::TOptFTPForm form(env);
  form.setOptionsRec(o);
  EXPECT_EQ(form.cbBlogPublishingLocation->currentText(), "Publish using FTP");
  EXPECT_EQ(saveUnchanged(form, o).PublishingLocation, 0);
}

TEST_F(OptionDialogsTest, PasswordIsMasked) {
  desk::TOptFTPForm form(env);
  form.setOptionsRec(Sample());
  EXPECT_EQ(form.edFTPPassword->echoMode(), QLineEdit::Password);
  // displayText() is what appears on screen and text() is the real content. The check needs a
  // password that is not empty, which is why Sample is used: with an empty one both would be
  // equal.
  EXPECT_NE(form.edFTPPassword->displayText(), form.edFTPPassword->text());
}

TEST_F(OptionDialogsTest, SetDestinationStartsWhereItShouldAndTakesTheChosenFolder) {
  BlogOptionsRec o = Defaults();
  // The destination button is enabled only for publishing by file copy, and a click on a disabled
  // button does nothing.
  o.PublishingLocation = 1;
  o.FileCopyDestination = "";
  desk::TOptFTPForm form(env);
  form.setOptionsRec(o);
  form.show();

  nextFolder = "";  // the person cancels: nothing changes
  Click(form.btnSetFileDestination);
  ASSERT_EQ(folderStarts.size(), 1);
  // With no destination stored, the chooser starts in the program folder, passed with a slash at
  // the end.
  EXPECT_EQ(folderStarts[0], QString::fromStdString(program.string() + "/"));
  EXPECT_EQ(form.lblBlogFileCopyTargetDirectory->text(), "");

  const std::string site = (dir / "srv" / "www" / "site").string();
  // The folder has to exist, because Save refuses a changed destination that is not an existing
  // folder.
  fs::create_directories(site);
  nextFolder = QString::fromStdString(site);
  Click(form.btnSetFileDestination);
  EXPECT_EQ(form.lblBlogFileCopyTargetDirectory->text(), nextFolder);
  // The second click shows that the chooser now starts from the folder just taken, even though
  // nothing has been saved yet.
  Click(form.btnSetFileDestination);
  EXPECT_EQ(folderStarts.back(), nextFolder);
  Click(form.btnSave);
  EXPECT_EQ(form.optionsRec().FileCopyDestination, site);
}

// Only the fields of the chosen way of publishing can be edited, at once when the way is
// changed and when the dialog opens.
TEST_F(OptionDialogsTest, FieldsOfTheOtherWayOfPublishingAreDisabled) {
  struct Case {
    int storedLocation;
    int chosenIndex;  // -1: left as opened
    bool ftpEnabled;
  };
  // Opening alone must set the state, as 1 does when left as opened, and so must a change
  // afterwards, in both directions. The stored 7 opens as FTP, so its FTP fields are enabled.
  const Case cases[] = {{0, -1, true}, {1, -1, false}, {0, 1, false}, {1, 0, true}, {7, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storedLocation << " -> " << c.chosenIndex);
    BlogOptionsRec o = Defaults();
    o.PublishingLocation = c.storedLocation;
    desk::TOptFTPForm form(env);
    form.setOptionsRec(o);
    form.show();
    if (c.chosenIndex >= 0) form.cbBlogPublishingLocation->setCurrentIndex(c.chosenIndex);
    // The element type is spelled out because the controls have different classes, and a braced
    // list does not find their common base by itself.
    for (QWidget* ftp : std::initializer_list<QWidget*>{
             form.edFTPHost, form.edFTPPort, form.edFTPDirectory, form.edFTPUserid,
             form.edFTPPassword, form.cbPassiveMode, form.cbShowResponses,
             form.seSimultaneousUploads,
             form.cbConnectionSecurity, form.edTrustedCertificate})
      EXPECT_EQ(ftp->isEnabled(), c.ftpEnabled) << ftp->objectName().toStdString();
    EXPECT_EQ(form.btnSetFileDestination->isEnabled(), !c.ftpEnabled);
    EXPECT_EQ(form.lblBlogFileCopyTargetDirectory->isEnabled(), !c.ftpEnabled);
    // The choice itself stays enabled in either state; otherwise there would be no way back to the
    // other fields.
    EXPECT_TRUE(form.cbBlogPublishingLocation->isEnabled());
  }
}

// The destination can be typed as well as chosen; a folder typed now must exist, while
// one kept from before is left for the publishing run to create.
TEST_F(OptionDialogsTest, TypedDestinationIsSavedOnlyWhenItIsAnExistingFolder) {
  // The cases cover an existing folder, the same with blanks around it, a missing path, a plain
  // file, an emptied field and a missing path left as it was. Only the missing path and the plain
  // file, when newly typed, are refused.
  const fs::path existing = dir / "site";
  fs::create_directories(existing);
  test::WriteFileBytes(dir / "a-file", "not a folder");
  const std::string missing = (dir / "no" / "such").string();
  struct Case {
    std::string stored;
    std::string typed;
    bool saved;
  };
  const Case cases[] = {
      {"", existing.string(), true},
      {"", "  " + existing.string() + "  ", true},
      {"", missing, false},
      {"", (dir / "a-file").string(), false},
      {existing.string(), "", true},
      {missing, missing, true},  // as it was: not checked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.stored + "] -> [" + c.typed + "]");
    // The prompt belongs to the fixture and collects messages across passes, so it is emptied for
    // the counts below to concern this case alone.
    prompt.errors.clear();
    BlogOptionsRec o = Defaults();
    o.PublishingLocation = 1;
    o.FileCopyDestination = c.stored;
    desk::TOptFTPForm form(env);
    form.setOptionsRec(o);
    form.show();
    form.lblBlogFileCopyTargetDirectory->selectAll();
    // Cleared and retyped by key presses, as a user would do it. In the last case the same missing
    // path is typed again and still accepted, so what counts is whether the text differs from the
    // stored one, not whether the field was touched.
    QTest::keyClick(form.lblBlogFileCopyTargetDirectory, Qt::Key_Delete);
    QTest::keyClicks(form.lblBlogFileCopyTargetDirectory, QString::fromStdString(c.typed));
    Click(form.btnSave);
    if (c.saved) {
      EXPECT_TRUE(prompt.errors.empty());
      EXPECT_EQ(form.optionsResult(), desk::DialogResult::Accepted);
      // Blanks around the path are ignored when the folder is looked up, but the text is stored as
      // typed, so the second case keeps its two blanks on either side.
      EXPECT_EQ(form.optionsRec().FileCopyDestination, c.typed);
    } else {
      ASSERT_EQ(prompt.errors.size(), 1u);
      // The message quotes the path without the surrounding blanks, hence the Trim.
      EXPECT_EQ(prompt.errors[0], "The File Copy Destination \"" + Trim(c.typed) +
                                      "\" is not an existing folder. Choose a folder with "
                                      "\"Set Destination\" or type the path of one that exists.");
      EXPECT_TRUE(form.isVisible());
      EXPECT_NE(form.optionsResult(), desk::DialogResult::Accepted);
      // A refused save leaves the dialog open and the record it hands out unchanged, so a caller
      // cannot pick up the rejected path.
      EXPECT_EQ(form.optionsRec().FileCopyDestination, c.stored);
    }
  }
}

TEST_F(OptionDialogsTest, CustomMetaTagsHoldAtMost250Characters) {
  desk::TOptCustomVariables form(env);
  form.setOptionsRec(Defaults());
  form.show();
  // Ten characters more than the field takes: the first 250 are kept and the last ten key presses
  // have no effect.
  QTest::keyClicks(form.edDefaultKeywordsMetaTag, QString(260, 'k'));
  Click(form.btnSave);
  EXPECT_EQ(form.optionsRec().DefaultKeywords, std::string(250, 'k'));
}

// ---- The open blog: Save rewrites the rows, Cancel leaves them ----------------------

class OptionDialogsOnBlogTest : public OptionDialogsTest {
 protected:
  void SetUp() override {
    // The base has to run first: it creates the program folder and fills env, and both the builder
    // and the dialogs depend on them.
    OptionDialogsTest::SetUp();
    test::BlogBuilder builder(dir / "blog.zdb", program);
    builder.build();
    // The vault's key file lies inside the temporary folder, so the test neither reads nor changes
    // a key that belongs to the person running it.
    blog = std::make_unique<BlogDb>(program, PasswordVault(dir / "config" / "password.key"));
    blog->OpenBlogFile(dir / "blog.zdb", prompt);
  }
  std::pair<std::string, int> row(int key) {
    SQLite::Statement q(RawDb(*blog),
                        "SELECT OptionValue, OptionInteger FROM tblOptions WHERE OptionKey = ?");
    q.bind(1, key);
    // A missing row comes back as a visible marker, so a comparison fails with a readable text
    // instead of reading columns of a row that is not there.
    if (!q.executeStep()) return {"<no row>", 0};
    return {q.getColumn(0).getString(), q.getColumn(1).getInt()};
  }
  int rowCount() {
    return RawDb(*blog).execAndGet("SELECT count(*) FROM tblOptions").getInt();
  }

  // A pointer, because the blog can only be opened once SetUp has built its file. As a member of
  // the derived class it is destroyed before the base's temporary folder, so the database is
  // closed before its folder goes.
  std::unique_ptr<BlogDb> blog;
};

TEST_F(OptionDialogsOnBlogTest, SavingBasicOptionsUnchangedKeepsFiveAndRewritesTheRows) {
  // Saving 5 over 5 would look the same whether or not the row was written. Spoiling the name
  // first makes the rewrite visible, since the save has to put "Index Entries" back.
  RawDb(*blog).exec("UPDATE tblOptions SET OptionName = 'wrong' WHERE OptionKey = 103");
  // Must be set up before EditBlogOptions is called, because that call does not return until the
  // dialog closes; the function given here does the clicking while it waits.
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptBasicForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cbBlogIndexEntries->currentText(), "6");
    Click(form->btnSave);
  });
  EXPECT_TRUE(desk::EditBlogOptions<desk::TOptBasicForm>(nullptr, *blog, env));
  EXPECT_EQ(blog->options().IndexEntries, 5);
  EXPECT_EQ(row(103), std::make_pair(std::string("5"), 5));
  EXPECT_EQ(RawDb(*blog)
                .execAndGet("SELECT OptionName FROM tblOptions WHERE OptionKey = 103")
                .getString(),
            "Index Entries");
}

TEST_F(OptionDialogsOnBlogTest, DayMonthYearFormatIsStoredAsFiveWithoutDisplayText) {
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptBasicForm*>(w);
    ASSERT_NE(form, nullptr);
    form->cbBlogEntryDateFormat->setCurrentText("DD-MM-YYYY");
    Click(form->btnSave);
  });
  EXPECT_TRUE(desk::EditBlogOptions<desk::TOptBasicForm>(nullptr, *blog, env));
  EXPECT_EQ(blog->options().EntryDateFormat, 5);
  // Only the number carries the format; the text column stays empty, unlike the index entries row,
  // which stores "5" in both.
  EXPECT_EQ(row(106), std::make_pair(std::string(""), 5));
}

TEST_F(OptionDialogsOnBlogTest, CancelInAnyDialogLeavesRecordAndRowsAsTheyWere) {
  test::WriteFileBytes(program / "a.tem", std::string("0\x01" "a\r\n1\x01\r\n2\x01\r\n3\x01\r\n"
                                                      "4\x01\r\n5\x01\r\n6\x01\r\n7\x01\r\n"
                                                      "8\x01\r\n9\x01\r\n"));
  using Edit = std::function<bool(QWidget*, BlogDb&, const OptionDialogEnv&)>;
  // EditBlogOptions is a template, so each form needs its own instance. The lambdas give the six
  // instances one common type, which lets a single loop run them all.
  std::vector<std::pair<const char*, Edit>> edits = {
      {"basic", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptBasicForm>(p, b, e); }},
      {"advanced", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptAdvancedForm>(p, b, e); }},
      {"custom", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptCustomVariables>(p, b, e); }},
      {"template", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptTemplateForm>(p, b, e); }},
      {"rss", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptRSSForm>(p, b, e); }},
      {"publishing", [](QWidget* p, BlogDb& b, const OptionDialogEnv& e) {
         return desk::EditBlogOptions<desk::TOptFTPForm>(p, b, e); }},
  };
  const BlogOptionsRec before = blog->options();
  // Joins the table into one string of the form key=value/number. The ifnull calls matter: in
  // SQLite, joining with NULL gives NULL, and group_concat skips NULLs, so a row with an empty
  // column would drop out of the comparison unnoticed.
  const std::string rowsBefore =
      RawDb(*blog).execAndGet("SELECT group_concat(OptionKey || '=' || ifnull(OptionValue, '') || "
                            "'/' || ifnull(OptionInteger, ''), ';') FROM tblOptions")
          .getString();
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // Set up again in each pass, before the dialog of that pass is opened.
    WhenModalShows([](QWidget* w) {
      TouchEveryControl(w);
      // Looked up by object name, since the handler receives a plain QWidget and has to work for
      // all six forms.
      auto* cancel = w->findChild<QPushButton*>("btnCancel");
      Click(cancel);
    });
    EXPECT_FALSE(edit(nullptr, *blog, env));
    EXPECT_EQ(blog->options(), before);
  }
  EXPECT_EQ(RawDb(*blog)
                .execAndGet("SELECT group_concat(OptionKey || '=' || ifnull(OptionValue, '') || "
                            "'/' || ifnull(OptionInteger, ''), ';') FROM tblOptions")
                .getString(),
            rowsBefore);
}

// Opened on an account whose key cannot open the stored password, the blog says so
// once, and saving any dialog keeps the stored password as it was.
TEST_F(OptionDialogsOnBlogTest, StoredPasswordFromAnotherAccountSurvivesASave) {
  // A second vault with its own key file plays the other account: what it protects cannot be
  // opened with the key of the vault the blog uses.
  PasswordVault stranger(dir / "stranger" / "password.key");
  {
    // The inner block ends the statement before the blog file is opened again further down, so no
    // open statement is left on the old connection.
    SQLite::Statement u(RawDb(*blog),
                        "UPDATE tblOptions SET OptionValue = '(entered)', OptionMemo = ? "
                        "WHERE OptionKey = 505");
    u.bind(1, stranger.Protect("theirs"));
    u.exec();
  }
  const std::string stored =
      RawDb(*blog).execAndGet("SELECT OptionMemo FROM tblOptions WHERE OptionKey = 505").getString();
  // Drops messages from the opening in SetUp, so that the count of one below belongs to the second
  // opening.
  prompt.informations.clear();
  blog->OpenBlogFile(dir / "blog.zdb", prompt);
  ASSERT_EQ(prompt.informations.size(), 1u);
  EXPECT_NE(prompt.informations[0].find("cannot be read on this account"), std::string::npos);

  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptFTPForm*>(w);
    ASSERT_NE(form, nullptr);
    // Changes an unrelated option, so the save has something of its own to write. Row 511 then
    // proves that it was written while the password memo stayed byte for byte the same.
    form->cbBlogPublishingLocation->setCurrentIndex(1);
    Click(form->btnSave);
  });
  EXPECT_TRUE(desk::EditBlogOptions<desk::TOptFTPForm>(nullptr, *blog, env));
  EXPECT_EQ(RawDb(*blog).execAndGet("SELECT OptionMemo FROM tblOptions WHERE OptionKey = 505")
                .getString(),
            stored);
  EXPECT_EQ(row(505).first, "(entered)");
  EXPECT_EQ(row(511).second, 1);
}

TEST_F(OptionDialogsOnBlogTest, SavedPublishingOptionsReachTheFileAndTheRecord) {
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptFTPForm*>(w);
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->edFTPPassword, "hunter2");
    form->cbBlogPublishingLocation->setCurrentIndex(1);
    Click(form->btnSave);
  });
  EXPECT_TRUE(desk::EditBlogOptions<desk::TOptFTPForm>(nullptr, *blog, env));
  EXPECT_EQ(blog->options().PublishingLocation, 1);
  // The record holds the password as typed, but the value column of its row only gets the marker
  // "(entered)", as the last check shows.
  EXPECT_EQ(blog->options().FtpPassword, "hunter2");
  // A list option stores the text of the entry next to its number, here "Publish using File Copy"
  // and 1.
  EXPECT_EQ(row(511), std::make_pair(std::string("Publish using File Copy"), 1));
  EXPECT_EQ(row(505).first, "(entered)");
}

TEST_F(OptionDialogsTest, TrustedCertificateFileTypedMustExist) {
  BlogOptionsRec o = Defaults();
  o.ConnectionSecurity = 1;
  const fs::path pem = dir / "server.pem";
  // Two passes: a path that does not exist is refused with one message and leaves the dialog
  // unaccepted, while the file written below is accepted.
  for (const auto& [typed, saves] :
       std::vector<std::pair<std::string, bool>>{{"/nonexistent/server.pem", false}, {pem.string(), true}}) {
    SCOPED_TRACE(typed);
    // A single opening line is enough for the path to be accepted here, so this test depends on
    // the file being there and not on a complete certificate.
    test::WriteFileBytes(pem, "-----BEGIN CERTIFICATE-----\n");
    desk::TOptFTPForm form(env);
    prompt.errors.clear();
    form.setOptionsRec(o);
    form.show();
    EXPECT_EQ(form.cbConnectionSecurity->currentText(), "FTP with TLS (explicit)");
    QTest::keyClicks(form.edTrustedCertificate, QString::fromStdString(typed));
    Click(form.btnSave);
    EXPECT_EQ(prompt.errors.size(), saves ? 0u : 1u);
    EXPECT_EQ(form.optionsResult() == desk::DialogResult::Accepted, saves);
  }
}

// Host, user, password and target folder go into FTP command lines; a value with a
// control character (here as a blog file written elsewhere may hold it) is not saved.
TEST_F(OptionDialogsTest, FtpValuesWithControlCharactersAreNotSaved) {
  struct Case {
    // Pointers to members, so that one loop body can set a record field and reach its control for
    // four different options. The third member is the option's name as the message must spell it.
    std::string BlogOptionsRec::*field;
    desk::StoredLineEdit* desk::TOptFTPForm::*edit;
    const char* option;
  };
  const Case cases[] = {
      {&BlogOptionsRec::FtpSite, &desk::TOptFTPForm::edFTPHost, "FTP Site"},
      {&BlogOptionsRec::FtpUserid, &desk::TOptFTPForm::edFTPUserid, "FTP Userid"},
      {&BlogOptionsRec::FtpPassword, &desk::TOptFTPForm::edFTPPassword, "FTP Password"},
      {&BlogOptionsRec::FtpTargetDirectory, &desk::TOptFTPForm::edFTPDirectory,
       "FTP Target Directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    BlogOptionsRec o = Sample();
    o.PublishingLocation = 0;  // the FTP fields apply, and can be mended
    // The line break would end one FTP command and start another, here a DELE. It is put directly
    // into the record because it has to arrive as stored data, not as typing.
    o.*c.field = "value\r\nDELE /index.html";
    desk::TOptFTPForm form(env);
    prompt.errors.clear();
    form.setOptionsRec(o);
    form.show();

    Click(form.btnSave);

    // A refused save does not end the dialog, so the result still reads Cancelled while the form
    // stays visible.
    EXPECT_EQ(form.optionsResult(), desk::DialogResult::Cancelled);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompt.errors.size(), 1u);
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the message starts with this text.
    EXPECT_EQ(prompt.errors[0].rfind(std::string("The option \"") + c.option +
                                         "\" holds a control character",
                                     0),
              0u)
        << prompt.errors[0];
    // The message must name the option but not repeat its value, which for the third case is a
    // password.
    EXPECT_EQ(prompt.errors[0].find("DELE"), std::string::npos);
    // The focus goes to the field at fault, so the user can mend it at once. The member c.edit is
    // read first and then applied to the form.
    EXPECT_EQ(form.focusWidget(), form.*c.edit);

    (form.*c.edit)->setText("clean");
    // The same dialog must recover: once the value is replaced, the next Save goes through without
    // reopening.
    Click(form.btnSave);
    EXPECT_EQ(form.optionsResult(), desk::DialogResult::Accepted);
    EXPECT_EQ(form.optionsRec().*c.field, "clean");
  }
}

// A stored password that this account cannot open shows as an empty field that says
// so; Save without typing keeps it, typing replaces it.
TEST_F(OptionDialogsTest, PasswordThatCannotBeOpenedIsKeptUntilOneIsTyped) {
  BlogOptionsRec o = Sample();
  o.PublishingLocation = 0;  // the password field applies
  // An unreadable password is held in two fields: the usable one is empty and the other carries
  // the protected text as it was stored. Both have to survive an unchanged save.
  o.FtpPassword.clear();
  o.FtpPasswordUnreadable = "lpvault1:c3RvcmVkIHdpdGggYW5vdGhlciBrZXk=";
  desk::TOptFTPForm kept(env);
  EXPECT_EQ(saveUnchanged(kept, o), o);
  EXPECT_TRUE(kept.edFTPPassword->text().isEmpty());
  EXPECT_TRUE(kept.edFTPPassword->placeholderText().contains("cannot be read on this account"));

  // The two passes end with "n3w" and with an empty field. The empty one looks just like the
  // untouched field above, but it was edited, so it counts as a wish to have no password.
  for (const char* typed : {"n3w", ""}) {
    SCOPED_TRACE(typed);
    desk::TOptFTPForm form(env);
    form.setOptionsRec(o);
    form.show();
    QTest::keyClicks(form.edFTPPassword, "n3w");
    if (!*typed)  // typed, then wiped out on purpose
      for (int i = 0; i < 3; ++i) QTest::keyClick(form.edFTPPassword, Qt::Key_Backspace);
    Click(form.btnSave);
    EXPECT_EQ(form.optionsRec().FtpPassword, typed);
    // Once the field has been edited, the old protected text must go, whether or not a new
    // password replaces it.
    EXPECT_EQ(form.optionsRec().FtpPasswordUnreadable, "");
  }
}

TEST_F(OptionDialogsTest, TheNewBlogQuestionsEditACopyInPlace) {
  BlogOptionsRec o = Defaults();
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptBasicForm*>(w);
    ASSERT_NE(form, nullptr);
    form->edBlogTitle->selectAll();
    QTest::keyClicks(form->edBlogTitle, "Fresh");
    Click(form->btnSave);
  });
  // Here the dialog works on a record in memory with no open blog: Save writes the result into o
  // itself and returns true.
  EXPECT_TRUE(desk::RunOptionsDialog<desk::TOptBasicForm>(nullptr, o, nullptr, env));
  EXPECT_EQ(o.BlogTitle, "Fresh");

  // Taken after the first save, so Cancel is checked against the title "Fresh" and not against the
  // defaults.
  BlogOptionsRec unchanged = o;
  WhenModalShows([](QWidget* w) {
    TouchEveryControl(w);
    Click(w->findChild<QPushButton*>("btnCancel"));
  });
  EXPECT_FALSE(desk::RunOptionsDialog<desk::TOptBasicForm>(nullptr, o, nullptr, env));
  EXPECT_EQ(o, unchanged);
}

// ---- The template choice -------------------------------------------------------------

std::string Package(const std::string& description, int badLine = -1, const std::string& bad = "") {
  // Builds a template package in memory: record 0 carries the description, then records 1 to 9
  // follow, each with its number, the byte 1 and a line end. The record whose number equals
  // badLine is replaced by bad; the default of -1 matches none, which gives an intact package.
  std::string bytes = "0\x01" + description + "\r\n";
  for (int n = 1; n <= 9; ++n)
    bytes += (n == badLine ? bad : std::to_string(n) + "\x01") + "\r\n";
  return bytes;
}

class TemplateDialogTest : public OptionDialogsTest {
 protected:
  void SetUp() override {
    OptionDialogsTest::SetUp();
    // The two control bytes between the words are what the description field must show as a line
    // break.
    test::WriteFileBytes(program / "@default.tem", Package("The default\x03\x02layout"));
    test::WriteFileBytes(program / "Blue.tem", Package("Blue skies"));
    // A file with another extension, which the list has to leave out.
    test::WriteFileBytes(program / "readme.txt", "x");
    fs::create_directories(dir / "downloads");
  }
  QStringList listed(const desk::TOptTemplateForm& form) {
    QStringList out;
    for (int i = 0; i < form.cbTemplateList->count(); ++i) out << form.cbTemplateList->itemText(i);
    return out;
  }
};

TEST_F(TemplateDialogTest, ListsPackagesAndSelectsTheCurrentOneWithoutRegardToCase) {
  desk::TOptTemplateForm form(env);
  // The list is filled when the form is constructed, before any record is loaded, so the packages
  // must be on disk by then.
  EXPECT_EQ(listed(form), (QStringList{"@default.tem", "Blue.tem"}));
  EXPECT_EQ(status.messages.front(), "Looking for Templates...");
  EXPECT_EQ(status.messages.back(), "Complete...");
  EXPECT_FALSE(status.visible);

  BlogOptionsRec o = Defaults();
  // Differs from the file name only in case. The read-only field keeps the stored spelling, while
  // the list selects the entry with the file's own spelling.
  o.TemplateFile = "blue.TEM";
  form.setOptionsRec(o);
  EXPECT_EQ(form.edCurrentTemplate->text(), "blue.TEM");
  EXPECT_TRUE(form.edCurrentTemplate->isReadOnly());
  EXPECT_EQ(form.cbTemplateList->currentText(), "Blue.tem");
  EXPECT_EQ(form.memTemplateDesc->toPlainText(), "Blue skies");

  form.cbTemplateList->setCurrentIndex(0);
  EXPECT_EQ(form.memTemplateDesc->toPlainText(), "The default\nlayout");
  form.show();
  Click(form.btnSave);
  // Only the template name may change, and it takes the spelling from the list; the rest is still
  // compared as a whole.
  o.TemplateFile = "@default.tem";
  EXPECT_EQ(form.optionsRec(), o);
}

TEST_F(TemplateDialogTest, AnUnknownTemplateFileOpensWithoutSelectionAndIsKept) {
  desk::TOptTemplateForm form(env);
  BlogOptionsRec o = Defaults();
  o.TemplateFile = "gone.tem";
  form.setOptionsRec(o);
  // The list has no matching entry, so nothing is selected. Saving must then keep the stored name
  // and not overwrite it with an empty one.
  EXPECT_EQ(form.cbTemplateList->currentIndex(), -1);
  EXPECT_TRUE(form.memTemplateDesc->toPlainText().isEmpty());
  form.show();
  Click(form.btnSave);
  EXPECT_EQ(form.optionsRec().TemplateFile, "gone.tem");
}

TEST_F(TemplateDialogTest, AddNewTemplatesRefusesADamagedPackage) {
  fs::path chosen = dir / "downloads" / "broken.tem";
  // The record that should start with 8 starts with 7. The message counts from 1 and record 0 is
  // the first, so the fault is reported at record 9.
  test::WriteFileBytes(chosen, Package("broken", 8, "7\x01"));
  desk::TOptTemplateForm form(env);
  form.setOptionsRec(Defaults());
  form.show();
  nextFile = QString::fromStdString(chosen.string());
  Click(form.btnAddNewTemplates);

  ASSERT_EQ(fileFilters.size(), 1);
  EXPECT_EQ(fileFilters[0], "Larkpage Templates|*.tem|All Files|*.*");
  EXPECT_EQ(prompt.errors, std::vector<std::string>{"Error. Template Package " + chosen.string() +
                                                    " is damaged at record 9 and can not be "
                                                    "used. Sorry"});
  // The package is checked before it is taken over: a damaged one leaves no copy behind and adds
  // no entry.
  EXPECT_FALSE(fs::exists(program / "broken.tem"));
  EXPECT_EQ(listed(form), (QStringList{"@default.tem", "Blue.tem"}));
}

TEST_F(TemplateDialogTest, AddNewTemplatesReplacesASameNamedFileAndListsItTwice) {
  fs::path chosen = dir / "downloads" / "Blue.tem";
  test::WriteFileBytes(chosen, Package("Bluer skies"));
  desk::TOptTemplateForm form(env);
  BlogOptionsRec o = Defaults();
  form.setOptionsRec(o);
  form.show();
  nextFile = QString::fromStdString(chosen.string());
  Click(form.btnAddNewTemplates);

  EXPECT_TRUE(prompt.errors.empty());
  EXPECT_EQ(test::ReadFileBytes(program / "Blue.tem"), Package("Bluer skies"));
  // The file is overwritten, but the entry is added at the end without a look for an equal name,
  // so "Blue.tem" appears twice.
  EXPECT_EQ(listed(form), (QStringList{"@default.tem", "Blue.tem", "Blue.tem"}));
  // The new package is listed, not chosen.
  EXPECT_EQ(form.cbTemplateList->currentText(), "@default.tem");
  // Index 2 is the added entry. By name this would be ambiguous, since both entries have the same
  // text.
  form.cbTemplateList->setCurrentIndex(2);
  EXPECT_EQ(form.memTemplateDesc->toPlainText(), "Bluer skies");
}

TEST_F(TemplateDialogTest, AddNewTemplatesRefusesThePackagesOwnFolderAndCancelCopiesNothing) {
  desk::TOptTemplateForm form(env);
  form.setOptionsRec(Defaults());
  form.show();
  // The chosen file already lies in the program folder, so copying it would mean copying it onto
  // itself. The dialog gives a message instead and the list stays as it is.
  nextFile = QString::fromStdString((program / "Blue.tem").string());
  Click(form.btnAddNewTemplates);
  EXPECT_EQ(prompt.informations,
            std::vector<std::string>{"You have selected a template that is already in the "
                                     "Larkpage Directory. Please choose again."});
  // An empty answer is a cancelled choice and must pass without an error message or a new entry.
  nextFile.clear();
  Click(form.btnAddNewTemplates);
  EXPECT_EQ(listed(form), (QStringList{"@default.tem", "Blue.tem"}));
  EXPECT_TRUE(prompt.errors.empty());
}

TEST_F(TemplateDialogTest, CopiedPackagesStayWhenTheDialogIsCancelled) {
  // The source ends in .txt but is a valid package; the copy gets the extension .tem, which it
  // needs to be found as a template.
  fs::path chosen = dir / "downloads" / "green.txt";
  test::WriteFileBytes(chosen, Package("Green"));
  BlogOptionsRec o = Defaults();
  nextFile = QString::fromStdString(chosen.string());
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptTemplateForm*>(w);
    ASSERT_NE(form, nullptr);
    Click(form->btnAddNewTemplates);
    // Works only if the new package is already in the list, so the copy must have been listed at
    // once, before any save.
    form->cbTemplateList->setCurrentText("green.tem");
    Click(form->btnCancel);
  });
  EXPECT_FALSE(desk::RunOptionsDialog<desk::TOptTemplateForm>(nullptr, o, nullptr, env));
  // Cancel takes back the choice but not the copying: the record is as before while the file stays
  // in the program folder.
  EXPECT_EQ(o, Defaults());
  EXPECT_TRUE(fs::exists(program / "green.tem"));
}

TEST_F(TemplateDialogTest, TheMoreTemplatesButtonOpensTheConfiguredPage) {
  // Set before the form is made, which receives env in its constructor.
  env.templatePageUrl = "http://templates.example/more";
  desk::TOptTemplateForm form(env);
  form.show();
  Click(form.btnMoreTemplates);
  EXPECT_EQ(openedUrls, QStringList{"http://templates.example/more"});

  // Without a configured address the button still has to open a page, so only the start of the
  // built-in address is checked.
  env.templatePageUrl.clear();
  desk::TOptTemplateForm plain(env);
  plain.show();
  Click(plain.btnMoreTemplates);
  ASSERT_EQ(openedUrls.size(), 2);
  EXPECT_TRUE(openedUrls[1].startsWith("http"));
}

TEST_F(TemplateDialogTest, ChoosingForTheNewBlogQuestionsEditsTheCopy) {
  BlogOptionsRec o = Defaults();
  WhenModalShows([](QWidget* w) {
    auto* form = qobject_cast<desk::TOptTemplateForm*>(w);
    ASSERT_NE(form, nullptr);
    form->cbTemplateList->setCurrentText("Blue.tem");
    Click(form->btnSave);
  });
  // Without an open blog the chosen name goes straight into o, in the same way as the basic
  // options do for a new blog.
  EXPECT_TRUE(desk::RunOptionsDialog<desk::TOptTemplateForm>(nullptr, o, nullptr, env));
  EXPECT_EQ(o.TemplateFile, "Blue.tem");
}

}  // namespace
}  // namespace lark
