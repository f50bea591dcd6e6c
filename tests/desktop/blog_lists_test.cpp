// The blog lists: what each cell shows and how it is drawn, the option double-click
// dispatch, the shared current row, and a large blog read lazily.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QListView>
#include <QTableView>

#include "widgets/blog_tables.h"
#include "store/blog_db.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark::desk {
namespace {

using lark::test::BlogBuilder;
using lark::test::Entry;

// Only types 1 to 7 have a look. The neighbours 0, 8 and -1 give an empty label and an invalid
// colour, so an unknown type in a file is shown as nothing and not as an error. Types 4 and 5
// share one colour and differ by label.
TEST(BlogLists, EntryTypesHaveTheirLabelsAndColours) {
  struct Case {
    int type;
    const char* label;
    QColor fill;
  };
  const Case cases[] = {
      {0, "", QColor()},
      {1, "Article", QColor(255, 255, 0)},
      {2, "Static", QColor(192, 220, 192)},
      {3, "Hidden", QColor(166, 202, 240)},
      {4, "Home Page", QColor(221, 160, 221)},
      {5, "Recent Entries", QColor(221, 160, 221)},
      {6, "Redirect", QColor(255, 192, 128)},
      {7, "Free Format", QColor(255, 192, 192)},
      {8, "", QColor()},
      {-1, "", QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EntryTypeLook look = EntryTypeLookOf(c.type);
    EXPECT_EQ(look.label, c.label);
    EXPECT_EQ(look.fill, c.fill);
  }
}

TEST(BlogLists, OptionBandsByKey) {
  struct Case {
    int key;
    OptionBand band;
  };
  // The keys sit at the edges of the bands. From 190 to 299 the colour changes every ten keys,
  // blue for an odd tens digit and green for an even one: 235 has a 3 and is blue, 245 has a 4 and
  // is green. From 300 each hundred has one colour, except that 600 to 609 are blue and the rest
  // of the 600s green.
  const Case cases[] = {
      {99, OptionBand::Window},  {100, OptionBand::Green},  {189, OptionBand::Green},
      {190, OptionBand::Blue},   {199, OptionBand::Blue},   {200, OptionBand::Green},
      {209, OptionBand::Green},  {210, OptionBand::Blue},   {220, OptionBand::Green},
      {235, OptionBand::Blue},   {245, OptionBand::Green},  {255, OptionBand::Blue},
      {265, OptionBand::Green},  {275, OptionBand::Blue},   {285, OptionBand::Green},
      {299, OptionBand::Blue},   {300, OptionBand::Green},  {399, OptionBand::Green},
      {400, OptionBand::Blue},   {499, OptionBand::Blue},   {500, OptionBand::Green},
      {599, OptionBand::Green},  {600, OptionBand::Blue},   {609, OptionBand::Blue},
      {610, OptionBand::Green},  {699, OptionBand::Green},  {700, OptionBand::Window},
      {995, OptionBand::Window}, {999, OptionBand::Grey},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionBandOf(c.key), c.band) << c.key;
  EXPECT_EQ(OptionBandColor(OptionBand::Green), QColor(192, 220, 192));
  EXPECT_EQ(OptionBandColor(OptionBand::Blue), QColor(166, 202, 240));
  // An invalid colour means no fill, which leaves the cell to the view's own background.
  EXPECT_FALSE(OptionBandColor(OptionBand::Window).isValid());
}

TEST(BlogLists, OptionDoubleClickOpensTheDialogThatOwnsTheRow) {
  struct Case {
    int key;
    OptionDialog dialog;
  };
  // The first key of each hundred opens nothing, while the one after it does: 300 gives None and
  // 301 Template. Backup cuts 190 to 199 out of the Basic range, and 701 to 703 lead back to
  // Advanced, with 704 already outside.
  const Case cases[] = {
      {100, OptionDialog::None},      {101, OptionDialog::Basic},     {189, OptionDialog::Basic},
      {190, OptionDialog::Backup},    {199, OptionDialog::Backup},    {200, OptionDialog::None},
      {201, OptionDialog::Advanced},  {299, OptionDialog::Advanced},  {300, OptionDialog::None},
      {301, OptionDialog::Template},  {399, OptionDialog::Template},  {400, OptionDialog::None},
      {401, OptionDialog::Rss},       {499, OptionDialog::Rss},       {500, OptionDialog::None},
      {501, OptionDialog::Publishing}, {599, OptionDialog::Publishing}, {600, OptionDialog::None},
      {601, OptionDialog::Custom},    {699, OptionDialog::Custom},    {700, OptionDialog::None},
      {701, OptionDialog::Advanced},  {703, OptionDialog::Advanced},  {704, OptionDialog::None},
      {999, OptionDialog::None},      {0, OptionDialog::None},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionDialogForKey(c.key), c.dialog) << c.key;
}

// An opened blog with the tables that list it. The tables get a plain pointer to the database,
// which this struct owns.
struct OpenBlog {
  lark::test::TempDir dir;
  lark::test::ScriptedPrompt prompt;
  std::unique_ptr<BlogDb> blog;
  BlogTables tables;

  // The file is opened before the tables are attached, so that they find a blog to read.
  void open(const std::filesystem::path& path) {
    blog = std::make_unique<BlogDb>(dir.path());
    blog->OpenBlogFile(path, prompt);
    tables.attach(blog.get());
  }
  // Runs before any member is destroyed, so the tables let go of the database while it still
  // exists.
  ~OpenBlog() { tables.detach(); }
};

// The dates fall by a day from entry to entry. Rows come newest first, so the row numbers below
// follow the order in which the entries are added.
TEST(BlogLists, EntryCellsShowTypesAndCategoriesByTheirRules) {
  OpenBlog o;
  BlogBuilder b(o.dir / "b.zdb");
  b.category("Cats", "cats");
  // The category just added is the last key, whatever others a new blog starts with.
  const int cats = b.categoryKeys().back();
  b.entry(Entry("plain").at(2008, 1, 7).category(-1));
  b.entry(Entry("article", kArticlePage).at(2008, 1, 6).category(cats));
  // No category has this key. The cell has to show the number itself, so that the user can find
  // the broken reference.
  b.entry(Entry("orphan", kStaticPage).at(2008, 1, 5).category(4242));
  b.entry(Entry("zero", kHomePage).at(2008, 1, 4).category(0));
  b.build();
  o.open(b.build());

  EntryListModel* m = o.tables.entries();
  ASSERT_EQ(m->rowCount(), 4);
  ASSERT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Date + Time");
  EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "Category");
  EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignCenter);
  auto cell = [m](int row, int col, int role = Qt::DisplayRole) { return m->index(row, col).data(role); };

  EXPECT_EQ(cell(0, 0).toString(), "2008-01-07 12:00:00");
  EXPECT_EQ(cell(0, 1).toString(), "plain");
  // Type 0: the cell stays in the window colour with nothing in it.
  EXPECT_EQ(cell(0, 2).toString(), "");
  // The cell is still drawn by the custom painter, though it has no fill: the two roles are
  // independent.
  EXPECT_FALSE(cell(0, 2, CellFillRole).isValid());
  EXPECT_TRUE(cell(0, 2, CellCustomRole).toBool());
  EXPECT_EQ(cell(1, 2).toString(), "Article");
  EXPECT_EQ(cell(1, 2, CellFillRole).value<QColor>(), QColor(255, 255, 0));

  EXPECT_EQ(cell(0, 3).toString(), " ");  // -1: a blank
  EXPECT_EQ(cell(1, 3).toString(), "Cats");
  EXPECT_FALSE(cell(1, 3, CellCustomRole).toBool());
  // An unknown category keeps its key between question marks on bright green, unlike -1 and 0,
  // which mean no category and stay blank.
  EXPECT_EQ(cell(2, 3).toString(), "??? 4242 ???");
  EXPECT_EQ(cell(2, 3, CellFillRole).value<QColor>(), QColor(0, 255, 0));
  EXPECT_EQ(cell(3, 3).toString(), " ");  // 0: a blank
}

TEST(BlogLists, OptionRowsAreBandedAndTheVersionRowIsGrey) {
  OpenBlog o;
  BlogBuilder b(o.dir / "b.zdb");
  o.open(b.build());
  OptionListModel* m = o.tables.options();
  const int basic = m->rowOfKey(101);
  const int backup = m->rowOfKey(191);
  const int version = m->rowOfKey(999);
  // Row 0 is a valid place, so a key that was not found has to show as a negative number. Asserted
  // first, because the cells below would be read from a wrong row.
  ASSERT_GE(basic, 0);
  ASSERT_GE(version, 0);
  ASSERT_GE(backup, 0);
  auto cell = [m](int row, int col, int role) { return m->index(row, col).data(role); };
  EXPECT_EQ(cell(basic, 0, CellFillRole).value<QColor>(), QColor(192, 220, 192));
  EXPECT_EQ(cell(basic, 0, CellTextColorRole).value<QColor>(), QColor(Qt::black));
  EXPECT_FALSE(cell(basic, 1, CellCustomRole).toBool());  // the value is drawn plainly
  EXPECT_EQ(cell(backup, 0, CellFillRole).value<QColor>(), QColor(166, 202, 240));
  EXPECT_EQ(m->index(version, 0).data().toString(), "Internal File Version");
  EXPECT_EQ(m->index(version, 1).data().toString(), "85");
  // Both columns of this row are grey text without a fill, whereas on ordinary rows only the first
  // column is drawn specially.
  for (int col : {0, 1}) {
    EXPECT_TRUE(cell(version, col, CellCustomRole).toBool());
    EXPECT_EQ(cell(version, col, CellTextColorRole).value<QColor>(), QColor(128, 128, 128));
    EXPECT_FALSE(cell(version, col, CellFillRole).isValid());
  }
}

TEST(BlogLists, TheCurrentRowIsSharedByEveryViewOfATable) {
  OpenBlog o;
  BlogBuilder b(o.dir / "b.zdb");
  b.picture("a.png", "A").picture("b.png", "B").picture("c.png", "C");
  o.open(b.build());
  // The one object both views are bound to. Each view has its own model, so what they share is the
  // key of the current row.
  TableSelection& current = o.tables.selection(BlogTable::Pictures);

  QTableView mainList;
  BindViewToSelection(&mainList, o.tables.pictures(), &current);
  // A picker with its own columns over the same table.
  QTableView picker;
  BlogListModel* pickerModel = o.tables.makeModel(
      BlogTable::Pictures,
      {lark::ListedTable::Pictures,
       {{"BlogPictureName", "Picture Name", 300}, {"BlogPictureSize", "Picture Size", 80}}},
      &picker);
  BindViewToSelection(&picker, pickerModel, &current);
  // Binding alone makes the first row current, before anyone has clicked.
  EXPECT_EQ(picker.currentIndex().row(), 0);

  // Moves the row from the picker first and from the main list after that, so that the sharing is
  // shown in both directions.
  picker.setCurrentIndex(pickerModel->index(2, 0));
  EXPECT_EQ(current.currentKey(), pickerModel->keyAt(2));
  EXPECT_EQ(mainList.currentIndex().row(), 2);

  mainList.setCurrentIndex(o.tables.pictures()->index(1, 0));
  EXPECT_EQ(picker.currentIndex().row(), 1);

  // A row removed elsewhere: after the refresh the row at the same place is current.
  RawDb(*o.blog).exec("DELETE FROM tblPictures WHERE BlogPictureName = 'b.png'");
  // The row was deleted behind the tables' back, so they have to be told. The current row was
  // b.png at place 1; c.png moves up from 2 to 1 and becomes current in both views.
  o.tables.refresh(BlogTable::Pictures);
  EXPECT_EQ(pickerModel->rowCount(), 2);
  EXPECT_EQ(current.currentKey(), o.tables.pictures()->keyAt(1));
  EXPECT_EQ(o.tables.pictures()->index(1, 0).data().toString(), "c.png");
  EXPECT_EQ(picker.currentIndex().row(), 1);
}

TEST(BlogLists, ALargeBlogIsReadOnlyWhereItIsLookedAt) {
  OpenBlog o;
  const auto path = o.dir / "big.zdb";
  // Makes an empty blog with its tables, which are then filled by plain SQL.
  BlogBuilder(path).build();
  constexpr int kEntries = 20000;
  {
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE);
    // One transaction for all the rows: otherwise SQLite would commit each insert on its own,
    // which takes far longer. The block closes this connection before the blog is opened.
    SQLite::Transaction tx(db);
    SQLite::Statement ins(db,
                          "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogPageType, "
                          "BlogCategory) VALUES (?, ?, ?, 0, -1)");
    for (int i = 0; i < kEntries; ++i) {
      char date[32];
      // One second per entry, so no two dates are equal and the order is fixed: entry 3661 gets
      // 01:01:01.
      std::snprintf(date, sizeof date, "2000-01-01 %02d:%02d:%02d", (i / 3600) % 24, (i / 60) % 60, i % 60);
      const std::string day = std::to_string(2000 + i / 86400);
      // Drops the year 2000 from the text and puts the computed one in front. With 20000 entries,
      // fewer than the 86400 seconds of a day, it stays 2000.
      ins.bind(1, day + std::string(date).substr(4));
      ins.bind(2, "Entry " + std::to_string(i));
      // Gives each row 2000 bytes of text, some 40 million in all, so that reading everything at
      // once would be costly.
      ins.bind(3, std::string(2000, 'x'));
      ins.exec();
      ins.reset();
    }
    tx.commit();
  }
  o.open(path);
  EntryListModel* m = o.tables.entries();
  ASSERT_EQ(m->rowCount(), kEntries);
  // Newest first; the last row is the oldest. Far rows are fetched on demand.
  EXPECT_EQ(m->index(0, 1).data().toString(), "Entry 19999");
  EXPECT_EQ(m->index(kEntries - 1, 1).data().toString(), "Entry 0");
  // Row r shows entry 19999 - r, so row 12345 is entry 7654.
  EXPECT_EQ(m->index(12345, 1).data().toString(), QString("Entry %1").arg(kEntries - 1 - 12345));
  // Goes from a row to its key and back, for a row whose cells have not been asked for.
  EXPECT_EQ(m->rowOfKey(*m->keyAt(777)), 777);

  // Frozen (a job owns the connection): rows already read still show, others wait.
  m->setFrozen(true);
  EXPECT_EQ(m->index(12345, 1).data().toString(), QString("Entry %1").arg(kEntries - 1 - 12345));
  EXPECT_EQ(m->index(5000, 1).data().toString(), "");
  m->setFrozen(false);
  // The blank shown while frozen must not be remembered as the row's content: after thawing, row
  // 5000 is read and shows entry 14999.
  EXPECT_EQ(m->index(5000, 1).data().toString(), QString("Entry %1").arg(kEntries - 1 - 5000));
}

TEST(BlogLists, RowsThatCannotBeReadShowEmptyAndSayWhy) {
  OpenBlog o;
  BlogBuilder b(o.dir / "b.zdb");
  b.picture("a.png", "A").picture("b.png", "B");
  o.open(b.build());
  std::vector<QString> failures;
  // Collects each report, so that both the number of reports and their text can be checked.
  QObject::connect(&o.tables, &BlogTables::readFailed,
                   [&](const QString& message) { failures.push_back(message); });
  BlogListModel* m = o.tables.pictures();
  ASSERT_EQ(m->rowCount(), 2);
  // The keys can still be read in their order; a column of the rows cannot.
  RawDb(*o.blog).exec("ALTER TABLE tblPictures RENAME COLUMN BlogPictureDate TO Elsewhere");
  // Drops what was read before, so the cells below have to be fetched again and run into the
  // renamed column. The row count stays 2, since it rests on the keys.
  o.tables.refresh(BlogTable::Pictures);
  ASSERT_EQ(m->rowCount(), 2);

  EXPECT_EQ(m->index(0, 0).data().toString(), "");
  EXPECT_EQ(m->index(1, 0).data().toString(), "");
  ASSERT_EQ(failures.size(), 1u);  // once for the block, not once per cell
  // The message has to name the missing column, or the user would see only empty rows with no hint
  // of the cause.
  EXPECT_TRUE(failures[0].contains("BlogPictureDate")) << failures[0].toStdString();
}

}  // namespace
}  // namespace lark::desk
