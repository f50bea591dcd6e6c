// The main window's entry, category, picture and file buttons run the record
// operations on the open blog, through the entry editor and the pickers.
#include <gtest/gtest.h>

#include "preview/preview_server.h"
#include "preview/reload_script.h"
#include "tests/preview/raw_http.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include "editors/ui/editor_env.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/history_form.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "store/recovery.h"
#include "store/stored_files.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/raw_db.h"

namespace lark::desk {
namespace {

using lark::test::BlogBuilder;
using lark::test::Entry;
using test::WaitFor;

// Clicks the main window's record buttons and then reads the open blog's database to see what was
// stored. Every answer is queued before the click that needs it, since a click returns after its
// dialogs are done: steps act on the editor's dialogs, fileAnswers feed the file pickers and
// prompt answers the questions. OpenWith connects these queues to a window and opens the test's
// blog, and the tests compare the window's lists with raw reads of the same blog.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The tests build their blog at blog.zdb in the fixture's folder, because OpenWith hands the
// picker that fixed name.
struct RecordsWindow : test::DesktopFixture {
  // Opens the blog through the window; the editor's dialogs take the queued steps.
  TtheMainForm& OpenWith(BlogBuilder& b) {
    b.build();
    TtheMainForm& w = make();
    // Set before the blog is opened, since opening can itself run the entry editor on recovered
    // text. Steps pushed after this line still run, so the hook works on the fixture's own queue
    // and not on a snapshot of it.
    w.editorEnv().runDialog = test::AnswerFrom(steps, titles);
    fileAnswers.push_back(Q(dir / "blog.zdb"));
    button("btnOpenBlog")->click();
    EXPECT_TRUE(w.blogOpen());
    return w;
  }
  std::deque<std::function<void(QDialog&)>> steps;
  // Gathers the title of each dialog run through the hook, so a test can tell which dialogs came
  // up and how many.
  std::vector<QString> titles;
};

TEST(MainWindowRecords, EntriesAreAddedEditedAndRemovedFromTheButtons) {
  RecordsWindow f;
  BlogBuilder b(f.dir / "blog.zdb");
  b.entry(Entry("First").at(2008, 1, 1));
  TtheMainForm& w = f.OpenWith(b);
  auto* list = w.findChild<QTableView*>("lbEntries");

  f.steps.push_back([](QDialog& d) {
    auto& e = static_cast<TBlogEntryForm&>(d);
    e.edTitle->setText("Written in the window");
    e.btnSave->click();
  });
  f.button("btnAddEntry")->click();
  ASSERT_EQ(list->model()->rowCount(), 2);
  // The new entry is left as the current row. Its key follows it through editing, removal and
  // restoring, where row numbers would shift.
  const std::optional<qint64> added = w.tables().selection(BlogTable::Blog).currentKey();
  ASSERT_TRUE(added);
  EXPECT_EQ(ReadEntry(RawDb(w.blog()), int32_t(*added))->BlogTitle, "Written in the window");

  f.steps.push_back([](QDialog& d) {
    auto& e = static_cast<TBlogEntryForm&>(d);
    EXPECT_EQ(e.edTitle->text(), "Written in the window");
    e.edTitle->setText("Edited");
    e.btnSave->click();
  });
  f.button("btnEditEntry")->click();
  EXPECT_EQ(ReadEntry(RawDb(w.blog()), int32_t(*added))->BlogTitle, "Edited");

  f.prompt.ok();
  f.button("btnRemoveEntry")->click();
  EXPECT_EQ(list->model()->rowCount(), 1);
  EXPECT_FALSE(ReadEntry(RawDb(w.blog()), int32_t(*added)));
  // Two titles for adding and editing: removal asks through the prompt and runs no dialog of the
  // editor.
  EXPECT_EQ(f.titles, (std::vector<QString>{"Blog Entry", "Blog Entry"}));

  // The removed entry is listed with its history and comes back as it was.
  f.steps.push_back([](QDialog& d) {
    auto& h = static_cast<THistoryForm&>(d);
    ASSERT_EQ(h.lbVersions->count(), 1);
    EXPECT_TRUE(h.lbVersions->item(0)->text().contains("Edited  (removed)"));
    h.btnRestore->click();
  });
  f.button("btnRemovedEntries")->click();
  EXPECT_EQ(f.titles.back(), "Removed Entries");
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(ReadEntry(RawDb(w.blog()), int32_t(*added))->BlogTitle, "Edited");
  // Restoring brings back the old key, not a new one, and makes that entry current again.
  EXPECT_EQ(w.tables().selection(BlogTable::Blog).currentKey(), added);
}

TEST(MainWindowRecords, PreviewShowsTheEntryAsTypedAndKeepsTheEditorOpen) {
  RecordsWindow f;
  BlogBuilder b(f.dir / "blog.zdb");
  b.entry(Entry("Walk", kArticlePage).page("walk").at(2008, 1, 1).text("Stored words."));
  TtheMainForm& w = f.OpenWith(b);
  f.steps.push_back([&](QDialog& d) {
    auto& e = static_cast<TBlogEntryForm&>(d);
    ASSERT_FALSE(e.btnPreview->isHidden());
    e.edText->setPlainText("Typed, not saved.");
    // The spy is connected before the click so that it can't miss the signal; the preview is
    // finished from the event loop, which wait() runs for up to a minute.
    QSignalSpy finished(&w, &TtheMainForm::entryPreviewFinished);
    e.btnPreview->click();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(f.opened.size(), 1u);
    // The page is shown through the preview server, from the output folder's ~preview.
    ASSERT_NE(w.previewServer(), nullptr);
    const int port = w.previewServer()->port();
    EXPECT_EQ(f.opened.back().toString().toStdString(),
              "http://127.0.0.1:" + std::to_string(port) + "/~preview/walk.html");
    const std::string served = lark::test::Get(port, "/~preview/walk.html");
    EXPECT_NE(served.find("Typed, not saved."), std::string::npos);

    // The browser's page listens; typing on makes the page again after a pause and the
    // same tab shows it.
    lark::test::RawConnection browser(port);
    browser.send(std::string("GET ") + lark::kReloadEventsPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // The stream must be open before more is typed, or the reload event could be sent while nobody
    // listens.
    ASSERT_TRUE(WaitFor([&] { return browser.readFor(10).find(": connected") != std::string::npos; }));
    e.edText->setPlainText("Typed on, still not saved.");
    ASSERT_TRUE(WaitFor([&] {
      return browser.readFor(10).find("event: reload\ndata: /~preview/walk.html") != std::string::npos;
    }));
    EXPECT_NE(lark::test::Get(port, "/~preview/walk.html").find("Typed on, still not saved."), std::string::npos);
    EXPECT_EQ(f.opened.size(), 1u);
    // The editor is still open with what was typed; leaving it asks about the text.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(e.edText->toPlainText(), "Typed on, still not saved.");
    f.prompt.yes();
    e.btnCancel->click();
  });
  f.button("btnEditEntry")->click();
  // Neither the preview nor the cancelled editor wrote to the blog.
  EXPECT_EQ(ReadAllEntries(RawDb(w.blog())).at(0).BlogText, "Stored words.");
  EXPECT_EQ(f.prompt.questions.back(), "Discard the changes to this entry?");
}

TEST(MainWindowRecords, PicturesAndFilesFromTheirPages) {
  RecordsWindow f;
  BlogBuilder b(f.dir / "blog.zdb");
  TtheMainForm& w = f.OpenWith(b);
  lark::test::WriteFileBytes(f.dir / "p.gif", "GIF89a");
  lark::test::WriteFileBytes(f.dir / "f.txt", "text");
  f.fileAnswers.push_back(Q(f.dir / "p.gif"));
  f.button("btnAddPicture")->click();
  f.fileAnswers.push_back(Q(f.dir / "f.txt"));
  f.button("btnAddFile")->click();
  EXPECT_EQ(w.findChild<QTableView*>("lbPictures")->model()->rowCount(), 1);
  EXPECT_EQ(w.findChild<QTableView*>("lbFiles")->model()->rowCount(), 1);
  EXPECT_EQ(ReadPictureList(RawDb(w.blog())).at(0).name, "p.gif");

  f.prompt.ok().ok();
  f.button("btnRemovePicture")->click();
  f.button("btnRemoveFile")->click();
  EXPECT_TRUE(ReadPictureList(RawDb(w.blog())).empty());
  EXPECT_TRUE(ReadFileList(RawDb(w.blog())).empty());
  // rfind with position 0 matches only at the start, so this is a prefix test; what follows "Added
  // " is left unchecked.
  EXPECT_EQ(f.prompt.questions.at(0).rfind("Remove Blog Picture? \n\np.gif\n\n ( Added ", 0), 0u);
}

TEST(MainWindowRecords, OpeningABlogOffersTheEditorsCopy) {
  RecordsWindow f;
  BlogBuilder b(f.dir / "blog.zdb");
  b.build();
  {
    // The block ends the recovery object before the window opens the blog, so what is offered
    // comes from the saved copy.
    RecoveryCopy left(f.dir / "blog.zdb", kEntryMode, -1);
    BlogRec rec = NewEntryRec({2008, 3, 3, 3, 3, 3});
    rec.BlogTitle = "Typed before the crash";
    ASSERT_TRUE(left.save(rec));
  }
  // Both answers are queued before OpenWith, because opening asks about the copy and runs the
  // editor before it returns.
  f.prompt.yes();
  f.steps.push_back([](QDialog& d) { static_cast<TBlogEntryForm&>(d).btnSave->click(); });
  TtheMainForm& w = f.OpenWith(b);
  EXPECT_EQ(w.findChild<QTableView*>("lbEntries")->model()->rowCount(), 1);
  EXPECT_EQ(ReadAllEntries(RawDb(w.blog())).at(0).BlogTitle, "Typed before the crash");
}

}  // namespace
}  // namespace lark::desk
