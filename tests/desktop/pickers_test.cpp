// The pickers and the category list: results on empty and filled tables, the shared
// current row, adding from inside a picker, and the main window's record commands.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <SQLiteCpp/Statement.h>
#include <QPlainTextEdit>
#include <QTableView>

#include "editors/ui/cat_list.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/get_cat.h"
#include "editors/ui/get_file.h"
#include "editors/ui/get_pict.h"
#include "editors/ui/html_bar.h"
#include "editors/ui/record_commands.h"
#include "store/entries.h"
#include "store/recovery.h"
#include "store/stored_files.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/raw_db.h"
#include "widgets/mnemonics.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;

// Builds just enough of a PNG for its size to be read: the signature and an IHDR chunk with 13
// bytes of data. There is no pixel data and the checksum is four zero bytes, so it serves code
// that reads the header and not code that decodes the image. Png(33, 22) stores the width as 00 00
// 00 21 and the height as 00 00 00 16, high byte first.
std::string Png(uint32_t width, uint32_t height) {
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
         std::string("\x08\x06\0\0\0", 5) + be32(0);
}

// Drives the pickers, the category list and the record commands against a blog database with
// scripted dialogs. Tests put their rows into builder first, then call Open(). Then() queues what
// to do in the next dialog, so it comes before the call that opens one, and nested dialogs take
// their callbacks in the order queued. Views of one table share its selection, which is how a
// choice in one place reaches the others.
class PickerTest : public test::EditorFixture {
 protected:
  static QTableView* List(QDialog& d) { return d.findChild<QTableView*>(); }
  // The list must be on screen and laid out for the pointer to find a row.
  static void DoubleClickRow(QTableView* list, int row) {
    list->window()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect r = list->visualRect(list->model()->index(row, 0));
    // A double click is the second press on the row the first one pressed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(PickerTest, OnEmptyTablesNothingIsChosen) {
  Open();
  TSelectBlogPicture pictures(env);
  TSelectBlogFile files(env);
  TSelectBlogCategory categories(env);
  for (BlogPicker* p : std::initializer_list<BlogPicker*>{&pictures, &files, &categories}) {
    SCOPED_TRACE(p->windowTitle().toStdString());
    p->show();
    QTest::mouseDClick(p->list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(p->myResult(), DialogResult::Cancelled);
    // The button closes the dialog even with nothing to insert, but the result stays Cancelled.
    QTest::mouseClick(p->insertButton(), Qt::LeftButton);
    EXPECT_EQ(p->myResult(), DialogResult::Cancelled);
    EXPECT_FALSE(p->isVisible());
  }
  EXPECT_EQ(pictures.windowTitle(), "Insert a Picture");
  EXPECT_EQ(files.windowTitle(), "Insert a File");
  EXPECT_EQ(categories.windowTitle(), "Select Category");
  EXPECT_EQ(WithoutMnemonic(categories.insertButton()->text()), "Select");
  EXPECT_EQ(WithoutMnemonic(pictures.insertButton()->text()), "Insert");

  // And through the HTML bar nothing is inserted.
  Then([](QDialog& d) { Click(d, "btnInsert"); });
  EXPECT_FALSE(PickPicture(env, nullptr));
  Then([](QDialog& d) { Click(d, "btnInsert"); });
  EXPECT_FALSE(PickFile(env, nullptr));
}

TEST_F(PickerTest, ThePickerMovesTheTablesCurrentRow) {
  builder.picture("a.png", "a", 10, 20).picture("b.png", "b", 30, 40).picture("c.png", "c");
  Open();
  // The main window's picture list, bound to the same table.
  QTableView mainList;
  // Both views now use one selection, so the current row set in either is the current row of both.
  // The checks below go each way: row 1 from the picker, row 2 from the main list.
  BindViewToSelection(&mainList, tables.pictures(), &tables.selection(BlogTable::Pictures));
  TSelectBlogPicture picker(env);
  QTableView* list = picker.list();
  EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "Picture Name");
  EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), "Picture Size");
  EXPECT_EQ(list->columnWidth(0), 300);

  list->setCurrentIndex(list->model()->index(1, 0));
  EXPECT_EQ(mainList.currentIndex().row(), 1);
  auto stored = picker.findChild<QLabel*>("lblStoredHeight");
  // b.png was stored as 30 wide and 40 high, and the labels follow the current row. c.png was
  // stored without a size, so its height later reads -1.
  EXPECT_EQ(stored->text(), "40");
  EXPECT_EQ(picker.findChild<QLabel*>("lblStoredWidth")->text(), "30");

  mainList.setCurrentIndex(mainList.model()->index(2, 0));
  EXPECT_EQ(list->currentIndex().row(), 2);
  EXPECT_EQ(stored->text(), "-1");

  picker.show();
  // The current row is 2 at this point, so the accepted key proves that the double click moved it
  // to row 0.
  DoubleClickRow(list, 0);
  EXPECT_EQ(picker.myResult(), DialogResult::Accepted);
  EXPECT_EQ(ReadPictureRow(RawDb(blog), int32_t(*picker.currentKey()))->name, "a.png");
}

TEST_F(PickerTest, PicturePickerValues) {
  builder.picture("cat.jpg", "bytes", 640, 480);
  Open();
  struct Case {
    const char* height;
    const char* hspace;
    int expectHeight, expectHspace;
  };
  // A height that is empty or not a number comes back as -1, and spacing that is not a number as
  // 0. Negative spacing passes unchanged: "-5" gives -5.
  const Case cases[] = {{"", "0", -1, 0}, {"abc", "x", -1, 0}, {"120", "-5", 120, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Then([&c](QDialog& d) {
      EXPECT_EQ(d.findChild<QLineEdit*>("edHSpace")->text(), "0");
      EXPECT_EQ(d.findChild<QLineEdit*>("edVSpace")->text(), "0");
      EXPECT_EQ(d.findChild<QLineEdit*>("edHeight")->text(), "");
      d.findChild<QLineEdit*>("edHeight")->setText(c.height);
      d.findChild<QLineEdit*>("edHSpace")->setText(c.hspace);
      QTest::keyClicks(d.findChild<QLineEdit*>("edAltText"), "A cat");
      d.findChild<QAbstractButton*>("rbAlign2")->click();
      Click(d, "btnInsert");
    });
    std::optional<PicturePick> pick = PickPicture(env, nullptr);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->name, "cat.jpg");
    // The stored size comes from the row and is separate from the typed one: the callback leaves
    // the width field alone, so width is -1 although 640 is stored.
    EXPECT_EQ(pick->storedHeight, 480);
    EXPECT_EQ(pick->storedWidth, 640);
    EXPECT_EQ(pick->height, c.expectHeight);
    EXPECT_EQ(pick->width, -1);
    EXPECT_EQ(pick->hSpace, c.expectHspace);
    EXPECT_EQ(pick->altText, "A cat");
    EXPECT_EQ(pick->align, 2);
  }
}

TEST_F(PickerTest, APictureAddedInsideThePickerIsTheOneInserted) {
  builder.picture("old.png", "old");
  Open();
  fs::path fresh = dir / "fresh.png";
  lark::test::WriteFileBytes(fresh, Png(33, 22));
  chosenFiles.push_back(QString::fromStdString(fresh.string()));

  auto form = std::make_unique<TBlogEntryForm>(env);
  form->setMyBlogFunction(kEntryMode);
  form->setMyBlogRec(NewEntryRec(clock.now()));
  Then([](QDialog& d) {
    Click(d, "btnAdd");
    // No row is chosen between the two clicks: adding must make fresh.png current, or the tag
    // would name old.png.
    Click(d, "btnInsert");
  });
  QTest::mouseClick(form->htmlBar()->button("btnInsertBlogPicture"), Qt::LeftButton);
  EXPECT_EQ(form->edText->toPlainText(), "<IMG SRC=\"fresh.png\" HEIGHT=22 WIDTH=33>");
  ASSERT_EQ(fileDialogs.size(), 1u);
  EXPECT_EQ(fileDialogs[0].folder.toStdString(), dir.path().string());
  EXPECT_EQ(fileDialogs[0].filter, PictureFilter());
  EXPECT_EQ(ReadPictureList(RawDb(blog)).size(), 2u);
}

TEST_F(PickerTest, FilePickerLinkText) {
  builder.file("notes.zip", "zip");
  Open();
  Then([](QDialog& d) { Click(d, "btnInsert"); });
  std::optional<FilePick> plain = PickFile(env, nullptr);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, "notes.zip");
  // An empty link text is handed back empty, not replaced by the file name.
  EXPECT_EQ(plain->linkText, "");
  Then([](QDialog& d) {
    QTest::keyClicks(d.findChild<QLineEdit*>("edLinkText"), "my notes");
    Click(d, "btnInsert");
  });
  EXPECT_EQ(PickFile(env, nullptr)->linkText, "my notes");
  Then([](QDialog& d) { Click(d, "btnCancel"); });
  EXPECT_FALSE(PickFile(env, nullptr));
  EXPECT_EQ(shown, (std::vector<QString>{"Insert a File", "Insert a File", "Insert a File"}));
}

TEST_F(PickerTest, ANewCategoryFromTheCategoryPicker) {
  Open();
  // This callback is still running when btnAdd opens the editor. The second callback fills and
  // saves that one, and then control returns here for btnInsert, which takes the category just
  // added.
  Then([](QDialog& d) {
    Click(d, "btnAdd");  // opens the entry editor in category mode
    Click(d, "btnInsert");
  });
  Then([](QDialog& d) {
    auto& editor = static_cast<TBlogEntryForm&>(d);
    EXPECT_EQ(editor.lblTitle->text(), "Category Entry");
    editor.edTitle->setText("Fresh");
    Click(d, "btnSave");
  });
  std::optional<CategoryPick> pick = PickCategory(env, nullptr);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->title, "Fresh");
  EXPECT_EQ(ReadCategoryList(RawDb(blog)).at(0).name, "c20080131170509");
  EXPECT_EQ(shown, (std::vector<QString>{"Select Category", "Category Entry"}));
}

TEST_F(PickerTest, CategoryListAddsEditsAndRemoves) {
  builder.category("Pets", "pets").category("Work", "work");
  builder.entry(lark::test::Entry("uses pets"));
  Open();
  int32_t pets = builder.categoryKeys()[0];
  {
    // There is no WHERE, so each entry gets the category; here that is one, hence the "1 entries"
    // in the question below. The braces finish the statement before the dialogs use the same
    // database.
    SQLite::Statement set(RawDb(blog), "UPDATE tblBlog SET BlogCategory = ?");
    set.bind(1, pets);
    set.exec();
  }
  TcatListForm list(env);
  EXPECT_EQ(list.windowTitle(), "Category List");
  QTableView* view = list.list();
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Category Page Name");
  list.show();

  // Double click edits the row under the pointer.
  Then([](QDialog& d) {
    static_cast<TBlogEntryForm&>(d).edTitle->setText("Animals");
    Click(d, "btnSave");
  });
  DoubleClickRow(view, 0);
  EXPECT_EQ(*CategoryTitleByKey(RawDb(blog), pets), "Animals");
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Animals");

  // Answers are used in order and must be queued before the click; the first goes to the warning
  // that the category is in use.
  prompt.ok().ok();
  QTest::mouseClick(list.btnRemoveCategory, Qt::LeftButton);
  EXPECT_FALSE(CategoryTitleByKey(RawDb(blog), pets));
  EXPECT_EQ(ReadAllEntries(RawDb(blog))[0].BlogCategory, -1);
  EXPECT_EQ(prompt.questions.at(0), "Category \"Animals\" is being used on 1 entries.\n\nContinue?");
  EXPECT_EQ(view->model()->rowCount(), 1);

  Then([](QDialog& d) {
    static_cast<TBlogEntryForm&>(d).edTitle->setText("New one");
    Click(d, "btnSave");
  });
  QTest::mouseClick(list.btnAddCategory, Qt::LeftButton);
  EXPECT_EQ(view->model()->rowCount(), 2);
  // Asks for the current row instead of a fixed one, since the new category must become current
  // wherever it lands in the list.
  EXPECT_EQ(view->currentIndex().data().toString(), "New one");
}

TEST_F(PickerTest, RecordCommandsKeepTheListsCurrent) {
  builder.entry(lark::test::Entry("older").at(2008, 1, 1));
  builder.file("f.zip", std::string("PK\3\4", 4));
  Open();
  RecordCommands commands(env, nullptr);

  Then([](QDialog& d) {
    static_cast<TBlogEntryForm&>(d).edTitle->setText("newest");
    Click(d, "btnSave");
  });
  commands.addEntry();
  // Kept as a key, because the key can still be looked up after the removal to prove that this
  // very entry is gone.
  std::optional<qint64> current = tables.selection(BlogTable::Blog).currentKey();
  ASSERT_TRUE(current);
  EXPECT_EQ(ReadEntry(RawDb(blog), int32_t(*current))->BlogTitle, "newest");
  EXPECT_EQ(tables.entries()->rowCount(), 2);

  // Both removals act on the current row, the entry just added. The first is cancelled, so two
  // rows remain; the second goes through and leaves one.
  prompt.cancel().ok();
  commands.removeEntry();
  EXPECT_EQ(tables.entries()->rowCount(), 2);
  commands.removeEntry();
  EXPECT_EQ(tables.entries()->rowCount(), 1);
  EXPECT_FALSE(ReadEntry(RawDb(blog), int32_t(*current)));

  saveTarget = QString::fromStdString((dir / "out.zip").string());
  commands.saveFileAs();
  ASSERT_EQ(saveSuggestions.size(), 1u);
  EXPECT_EQ(saveSuggestions[0].toStdString(), (dir.path() / "f.zip").string());
  EXPECT_EQ(lark::test::ReadFileBytes(dir / "out.zip"), std::string("PK\3\4", 4));

  // A failure that nobody expected ends in the error box, not in a crash.
  saveTarget = QString::fromStdString((dir / "no" / "folder" / "x.zip").string());
  commands.saveFileAs();
  ASSERT_EQ(prompt.errors.size(), 1u);
  EXPECT_NE(prompt.errors[0].find("x.zip"), std::string::npos);
}

TEST_F(PickerTest, TheEditorsCopyIsOfferedWhenTheBlogIsOpenedAgain) {
  Open();
  {
    // The block destroys this object before recovery is offered, so what the editor shows has to
    // come from the copy it left behind.
    RecoveryCopy left(blog.path(), kEntryMode, -1);
    BlogRec rec = NewEntryRec(clock.now());
    rec.BlogTitle = "Unsaved";
    ASSERT_TRUE(left.save(rec));
  }
  prompt.yes();
  Then([](QDialog& d) {
    EXPECT_EQ(static_cast<TBlogEntryForm&>(d).edTitle->text(), "Unsaved");
    Click(d, "btnSave");
  });
  RecordCommands(env, nullptr).offerRecovery();
  EXPECT_EQ(tables.entries()->rowCount(), 1);
  EXPECT_EQ(ReadAllEntries(RawDb(blog))[0].BlogTitle, "Unsaved");
  // Saving the recovered entry must also remove the copy, or the same text could be offered again
  // at the next opening.
  EXPECT_FALSE(RecoveryCopy::Read(blog.path(), kEntryMode));
}

}  // namespace
}  // namespace lark::desk
