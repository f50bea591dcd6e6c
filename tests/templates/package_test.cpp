// Loading a package with its fallbacks, the slice tables, and the extraction of
// attached files with change tracking in a real blog file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SQLiteCpp/Statement.h>

#include "generator/page_tracking.h"
#include "store/crc32.h"
#include "templates/builtin_package.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

using test::RecordingLog;
using test::ScriptedPrompt;
using test::TempDir;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A package whose Default Layout says which file it came from.
Lines PackageNamed(const std::string& mark) {
  // Index in this list is the record number. The ten fields are the type and nine slices, so the
  // mark lands in slice 1 (start of page), the article tag in slice 2 and the closing tag in slice
  // 6 (end of page).
  Lines lines = NewPackageLines();
  lines[1] = JoinTemplateRecord({"1", "<html><!-- " + mark + " -->", "<article>", "", "", "",
                                 "</html>", "", "", ""});
  return lines;
}

TEST(LoadTemplatePackage, GoodAndDamagedFiles) {
  TempDir dir;
  WritePackageFile(dir / "good.tem", PackageNamed("good"));
  Lines damaged = PackageNamed("damaged");
  // Records are reported counting from one, so spoiling index 4 must show up as "record 5" in the
  // message below.
  damaged[4] = "x";
  WritePackageFile(dir / "damaged.tem", damaged);

  TemplatePackage pkg;
  ScriptedPrompt prompt;
  EXPECT_TRUE(LoadTemplatePackage(pkg, dir / "good.tem", prompt));
  EXPECT_EQ(pkg.lines, PackageNamed("good"));
  EXPECT_TRUE(prompt.errors.empty());

  // The same pkg still holds the good lines here, so finding it empty afterwards shows that a
  // failed load does not leave the earlier package behind.
  EXPECT_FALSE(LoadTemplatePackage(pkg, dir / "damaged.tem", prompt));
  EXPECT_FALSE(LoadTemplatePackage(pkg, dir / "none.tem", prompt));
  EXPECT_TRUE(pkg.lines.empty());
  ASSERT_EQ(prompt.errors.size(), 2u);
  EXPECT_EQ(prompt.errors[0], "Error. Template Package [" + (dir / "damaged.tem").string() +
                                  "] is damaged at record 5 and can not be used. Sorry");
  EXPECT_EQ(prompt.errors[1],
            "Error. I can not find the [" + (dir / "none.tem").string() + "] Template Package. Sorry");
}

// Everything one load writes to. Each load gets a fresh one, so the messages and error counts
// checked belong to that load alone.
struct RunLoad {
  TemplatePackage pkg;
  RecordingLog log;
  ScriptedPrompt prompt;
};

TEST(LoadTemplatePackageForRun, UsesTheBlogsPackageWhenItIsGood) {
  TempDir home;
  WritePackageFile(home / "mine.tem", PackageNamed("mine"));
  WritePackageFile(home / "@default.tem", PackageNamed("default file"));
  RunLoad r;
  LoadTemplatePackageForRun(r.pkg, home.path(), "mine.tem", r.log, r.prompt);
  // The whole sequence is compared, not just searched, so an extra error or fallback line would
  // fail the test.
  EXPECT_EQ(r.log.texts(), (Lines{"Loading Template Package...", "Loading Template Package complete..."}));
  EXPECT_EQ(r.pkg.slice(kDefaultLayout, kStartOfPage), "<html><!-- mine -->");
  EXPECT_TRUE(r.prompt.errors.empty());
}

TEST(LoadTemplatePackageForRun, FallsBackToTheDefaultFileThenToTheBuiltInCopy) {
  TempDir home;
  WritePackageFile(home / "@default.tem", PackageNamed("default file"));
  RunLoad r;
  LoadTemplatePackageForRun(r.pkg, home.path(), "gone.tem", r.log, r.prompt);
  EXPECT_EQ(r.log.texts(), (Lines{"Loading Template Package...",
                                  "Error opening template package: gone.tem",
                                  "Loading Template Package complete..."}));
  EXPECT_EQ(r.log.texts(LogColor::Red), (Lines{"Error opening template package: gone.tem"}));
  EXPECT_EQ(r.pkg.slice(kDefaultLayout, kStartOfPage), "<html><!-- default file -->");
  // The one error is for gone.tem; falling back to a good default file adds none.
  EXPECT_EQ(r.prompt.errors.size(), 1u);

  // Now the default file is damaged too: the copy inside the program is used.
  Lines damaged = PackageNamed("x");
  // NewPackageLines gives ten lines, index 0 to 9. Cutting to nine drops the last one and leaves
  // the others intact, so the file is damaged only by being too short.
  damaged.resize(9);
  WritePackageFile(home / "@default.tem", damaged);
  RunLoad r2;
  LoadTemplatePackageForRun(r2.pkg, home.path(), "gone.tem", r2.log, r2.prompt);
  EXPECT_EQ(r2.log.texts(LogColor::Red),
            (Lines{"Error opening template package: gone.tem",
                   "Error opening default template package: @default.tem",
                   "Loading internal copy of default template package instead."}));
  // One error for the missing gone.tem and one for the damaged default file; using the internal
  // copy adds no third.
  ASSERT_EQ(r2.prompt.errors.size(), 2u);
  EXPECT_NE(r2.prompt.errors[1].find("is damaged and can not be used"), std::string::npos);
  EXPECT_EQ(r2.pkg.lines, SplitPackageLines(BuiltInTemplatePackageBytes()));
  EXPECT_FALSE(r2.pkg.slice(kDefaultLayout, kStartOfPage).empty());
  EXPECT_EQ(r2.log.texts().back(), "Loading Template Package complete...");
}

TEST(LoadTemplatePackageForRun, ANameThatLeavesTheProgramFolderIsNotRead) {
  TempDir outside;
  fs::create_directories(outside / "home");
  WritePackageFile(outside / "evil.tem", PackageNamed("evil"));
  WritePackageFile(outside / "home" / "@default.tem", PackageNamed("default file"));
  // The first two names reach a good package that really exists, so its mark would appear if it
  // were read. The absolute path matters separately: joining a folder with an absolute path yields
  // the absolute path alone. The empty name would join to the folder itself.
  for (std::string name : Lines{"../evil.tem", (outside / "evil.tem").string(), ""}) {
    RunLoad r;
    LoadTemplatePackageForRun(r.pkg, outside / "home", name, r.log, r.prompt);
    EXPECT_EQ(r.pkg.slice(kDefaultLayout, kStartOfPage), "<html><!-- default file -->") << name;
    EXPECT_TRUE(r.log.contains("Error opening template package: " + name)) << name;
  }
}

TEST(BuildSliceTables, ShortRecordsTakeTheDefaultLayout) {
  TemplatePackage pkg;
  pkg.lines = PackageNamed("layout");
  // 49 characters: a real but short slice, still replaced by the Default Layout.
  std::string short49 = "2\x01<b>home</b>\x01";
  // The text so far is 14 characters; 34 x's and a closing separator bring it to 49, one below the
  // length at which a record is used as it is.
  short49 += std::string(49 - short49.size() - 1, 'x') + "\x01";
  ASSERT_EQ(short49.size(), 49u);
  pkg.lines[2] = short49;
  // 50 characters with empty slices: used as it is.
  std::string empty50 = "3" + std::string(9, '\x01') + std::string(40, '\x01');
  // One type character and 49 separators. Length alone decides, so this record keeps its empty
  // slices instead of borrowing those of the Default Layout.
  ASSERT_EQ(empty50.size(), 50u);
  pkg.lines[3] = empty50;
  // A long record with line breaks and trailing text after the last separator.
  pkg.lines[4] = JoinTemplateRecord({"4", "<h1>\r\nA\r\n</h1>", "<div>article</div>", "b", "e",
                                     "a", "end", "r7", "r8", "r9"}) + "ignored";
  ASSERT_GE(pkg.lines[4].size(), 50u);
  pkg.lines[5] = "5";  // no separator at all
  BuildSliceTables(pkg);

  EXPECT_EQ(pkg.slice(kHomePageTemplate, kStartOfPage), "<html><!-- layout -->");
  EXPECT_EQ(pkg.tables[1][0], "1");  // the whole Default Layout record, type included
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(pkg.slice(kArchiveIndexTemplate, s), "") << s;
  // The tables count from zero and the records from one, so lines[3] fills tables[2]. A type of
  // "3" shows the record's own fields were kept; a replaced one would read "1", as above.
  EXPECT_EQ(pkg.tables[2][0], "3");
  EXPECT_EQ(pkg.slice(kArchiveEntriesTemplate, kStartOfPage), "<h1>\r\nA\r\n</h1>");
  EXPECT_EQ(pkg.slice(kArchiveEntriesTemplate, kEndOfPage), "end");
  // The ninth slice ends at its separator, so the trailing "ignored" must not be joined to it.
  EXPECT_EQ(pkg.tables[3][9], "r9");
  EXPECT_EQ(pkg.slice(kArticlePagesTemplate, kArticleSlice), "<article>");
  EXPECT_EQ(pkg.slice(kStaticPagesTemplate, kEndOfPage), "</html>");
  for (const SliceTable& t : pkg.tables)
    for (const std::string& f : t) EXPECT_EQ(f.find('\x01'), std::string::npos);
  EXPECT_EQ(pkg.slice(0, 1), "");
  EXPECT_EQ(pkg.slice(1, 7), "");
}

TEST(BuildSliceTables, ARecordOneWithoutSeparatorsGivesEmptySlices) {
  TemplatePackage pkg;
  pkg.lines = NewPackageLines();
  pkg.lines[1] = "1 holds no separator at all, yet it passes the package check";
  BuildSliceTables(pkg);
  // Even the type field is empty: with no separator, the text before it is not taken as a type.
  // The other templates fall back to this record and inherit its empty fields.
  for (const SliceTable& t : pkg.tables)
    for (const std::string& f : t) EXPECT_EQ(f, "");
  // A package with fewer lines than records (never checked) builds without failing.
  pkg.lines.resize(3);
  BuildSliceTables(pkg);
  EXPECT_EQ(pkg.slice(kStaticPagesTemplate, kStartOfPage), "");
}

// ---- Extraction ---------------------------------------------------------------------

struct PageRow {
  // The checksums of the published version, of the version last generated and of the copy in the
  // output folder, in the column order of the query in Row.
  int32_t existing, fresh, local;
  bool operator==(const PageRow&) const = default;
};

std::optional<PageRow> Row(SQLite::Database& db, const std::string& key) {
  SQLite::Statement q(db, "SELECT PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages WHERE PageKey = ?");
  q.bind(1, key);
  // No row gives nullopt, which keeps "not tracked" apart from a row whose checksums are zero.
  if (!q.executeStep()) return std::nullopt;
  return PageRow{q.getColumn(0).getInt(), q.getColumn(1).getInt(), q.getColumn(2).getInt()};
}

int RowCount(SQLite::Database& db) {
  return db.execAndGet("SELECT COUNT(*) FROM tblPages").getInt();
}

// Makes every row look uploaded. A run counts a file as changed while its existing and new
// checksums differ, so after this only a changed package file is counted.
void Publish(SQLite::Database& db) { db.exec("UPDATE tblPages SET PageCRCExisting = PageCRCNew"); }

class Extraction : public ::testing::Test {
 protected:
  Extraction() : blog(dir / "blog.zdb") {
    fs::create_directories(out);
    pkg.lines = NewPackageLines();
    // These land at index 10 and 11, after the ten standard lines; a later test replaces style.css
    // by index 10.
    pkg.lines.push_back(AttachedFileRecord("style.css", BytesToHex(css)));
    pkg.lines.push_back(AttachedFileRecord("dot.gif", BytesToHex(gif)));
  }
  // One run's share of generation: the tracker's marks cleared, the files extracted
  // through it, its rows saved. Returns the number of files counted as changed.
  int run() {
    // Only the log is emptied between runs; prompt.errors keeps growing over the life of the
    // fixture.
    log.lines.clear();
    // A new tracker for each run starts its counts afresh, so what one run knows of the last comes
    // from tblPages and the output folder.
    PageTracker tracker(blog.db(), out, log);
    tracker.ClearGeneratedMarks();
    ExtractTemplateFiles(pkg, blog.db(), tracker, log, prompt);
    tracker.FinishRun();
    return tracker.counts().filesChanged;
  }

  // Members are initialised in the order declared, and both out and blog are built from this path,
  // so dir has to stay ahead of them.
  TempDir dir;
  fs::path out = dir / "HTML" / "blog";
  test::BlogBuilder blog;
  TemplatePackage pkg;
  RecordingLog log;
  ScriptedPrompt prompt;
  std::string css = "body { color: #333; }\r\n";
  // The length is given because the bytes include zeros: without it the string would stop after 7
  // of its 14 bytes.
  std::string gif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
};

TEST_F(Extraction, NewFilesAreWrittenTrackedAndCounted) {
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(log.texts(), (Lines{"Processing Template Package...",
                                "...Extracting Template File style.css", "...style.css is new.",
                                "...Extracting Template File dot.gif", "...dot.gif is new.",
                                "Processing Template Package complete..."}));
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), css);
  EXPECT_EQ(test::ReadFileBytes(out / "dot.gif"), gif);
  const int32_t c = CalculateCRC32String(css);
  // Existing stays 0 until the file is published, while new and local both take the checksum of
  // the bytes just written.
  EXPECT_EQ(Row(blog.db(), "style.css"), (PageRow{0, c, c}));
  EXPECT_TRUE(prompt.errors.empty());
}

TEST_F(Extraction, UnpublishedFilesCountAsChangedOnEveryRunButOnlyMissingOnesAreWritten) {
  run();
  fs::remove(out / "style.css");
  struct stat before {};
  ASSERT_EQ(::stat((out / "dot.gif").c_str(), &before), 0);
  // Nothing was published, so existing is still 0 and differs from new for both files. Counting
  // depends on that, not on whether the file had to be written.
  EXPECT_EQ(run(), 2);
  EXPECT_TRUE(log.contains("... style.css has changes."));
  EXPECT_TRUE(log.contains("... dot.gif has changes."));
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), css);
  // The folder already held this version of dot.gif: it is not written again (a write
  // would give it a new inode).
  struct stat after {};
  ASSERT_EQ(::stat((out / "dot.gif").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(RowCount(blog.db()), 2);
}

TEST_F(Extraction, PublishedFilesAreLeftAloneAndMissingOnesPutBackUncounted) {
  run();
  Publish(blog.db());
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(log.contains("has changes"));
  EXPECT_FALSE(log.contains("is new"));

  fs::remove(out / "dot.gif");
  // Existing and new still agree, so nothing is counted; the missing file alone is reason enough
  // to write it.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(test::ReadFileBytes(out / "dot.gif"), gif);
  EXPECT_FALSE(log.contains("has changes"));

  // A changed file in the package: reported, counted, written, still unpublished.
  css = "body { color: red; }";
  pkg.lines[10] = AttachedFileRecord("style.css", BytesToHex(css));
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(log.contains("... style.css has changes."));
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), css);
  const int32_t c = CalculateCRC32String(css);
  EXPECT_EQ(Row(blog.db(), "style.css")->fresh, c);
  EXPECT_EQ(Row(blog.db(), "style.css")->local, c);
  // The published checksum is still that of the old text, so the file would go on counting as
  // changed until it is published.
  EXPECT_NE(Row(blog.db(), "style.css")->existing, c);
}

TEST_F(Extraction, AFileWrittenFromAnotherVersionIsRewrittenSilently) {
  run();
  Publish(blog.db());
  // The folder's copy came from elsewhere (the local checksum says so).
  blog.db().exec("UPDATE tblPages SET PageCRCLocal = 1 WHERE PageKey = 'style.css'");
  test::WriteFileBytes(out / "style.css", "other");
  // Two separate comparisons are at work: existing equals new, so no change is counted, but the
  // local value of 1 does not match new, so the file is written again.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), css);
  EXPECT_EQ(Row(blog.db(), "style.css")->local, CalculateCRC32String(css));
}

TEST_F(Extraction, BlogPicturesAndFilesOfTheSameNameWin) {
  // The names differ from the package's in case only, so the comparison has to ignore case.
  blog.picture("STYLE.CSS", "not css");
  blog.file("Dot.Gif", "not a gif");
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(log.contains("...Note: Template file style.css is overriden by Pictures or Files"));
  EXPECT_TRUE(log.contains("...Note: Template file dot.gif is overriden by Pictures or Files"));
  EXPECT_FALSE(fs::exists(out / "style.css"));
  EXPECT_FALSE(fs::exists(out / "dot.gif"));
  EXPECT_EQ(RowCount(blog.db()), 0);
}

TEST_F(Extraction, NamesThatLeaveTheOutputFolderAreRefused) {
  // Starting again without the two good files means that anything written or counted below could
  // come only from a refused name.
  pkg.lines = NewPackageLines();
  for (const char* name : {"../escape.css", "sub/inner.css", "/tmp/abs.css", "..", "a\\b.css",
                           "C:evil.css"})
    pkg.lines.push_back(AttachedFileRecord(name, "41424344"));
  // An empty name with content is refused and logged, unlike a record with neither, which is
  // skipped.
  pkg.lines.push_back(AttachedFileRecord("", "4142434445464748"));
  EXPECT_EQ(run(), 0);
  // Six names from the loop and the empty one. Backslash and "C:" are ordinary file name
  // characters on Linux, so those refusals must come from the name check, not from the file
  // system.
  EXPECT_EQ(log.texts(LogColor::Red).size(), 7u);
  EXPECT_TRUE(log.contains("\"../escape.css\""));
  EXPECT_TRUE(log.contains("\"/tmp/abs.css\""));
  EXPECT_FALSE(log.contains("Extracting Template File"));
  EXPECT_FALSE(fs::exists(dir / "HTML" / "escape.css"));
  EXPECT_FALSE(fs::exists(out / "sub"));
  EXPECT_EQ(RowCount(blog.db()), 0);
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(Extraction, BadHexIsReportedAndClaimsNoVersion) {
  // The first digits are valid and the last two are not; the file must fail as a whole, with no
  // partial output.
  pkg.lines.push_back(AttachedFileRecord("broken.png", "89504EZZ"));
  pkg.lines.push_back(std::string("A\x01\x01\x01"));  // no name, no content: skipped
  // The literal is split because a hex escape takes in all hex digits that follow, so "4142" would
  // otherwise become part of the separator. The record's type is Z, not A, and it is passed over
  // without an error.
  pkg.lines.push_back("Z\x01ignored.txt\x01" "4142\x01");
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(prompt.errors, (Lines{"Error extracting broken.png from template package. Sorry."}));
  EXPECT_FALSE(fs::exists(out / "broken.png"));
  EXPECT_FALSE(Row(blog.db(), "broken.png"));
  EXPECT_FALSE(Row(blog.db(), "ignored.txt"));
  EXPECT_EQ(RowCount(blog.db()), 2);
}

// No row may claim a file that is not there: a failed write leaves none.
TEST_F(Extraction, AnUnwritableOutputFolderIsReportedPerFileAndLeavesNoRow) {
  // A plain file in the folder's place makes each write fail whatever rights the user running the
  // tests has, which removing write permission would not do for root.
  fs::remove_all(out);
  test::WriteFileBytes(out, "a file where the folder should be");
  run();
  EXPECT_EQ(prompt.errors, (Lines{"Error extracting style.css from template package. Sorry.",
                                  "Error extracting dot.gif from template package. Sorry."}));
  EXPECT_EQ(RowCount(blog.db()), 0);
}

// ---- The built-in package -------------------------------------------------------------

TEST(BuiltInPackage, IsAGoodPackageAndIsPutBackWhenMissing) {
  Lines lines = SplitPackageLines(BuiltInTemplatePackageBytes());
  EXPECT_TRUE(CheckPackageLines(lines).good());

  TempDir home;
  EXPECT_TRUE(EnsureDefaultTemplateFile(home.path()));
  EXPECT_EQ(test::ReadFileBytes(home / "@default.tem"), std::string(BuiltInTemplatePackageBytes()));
  // An existing file, even a changed one, is the user's and stays.
  test::WriteFileBytes(home / "@default.tem", "mine");
  // True means that the file is in place, whether it was just created or was there before.
  EXPECT_TRUE(EnsureDefaultTemplateFile(home.path()));
  EXPECT_EQ(test::ReadFileBytes(home / "@default.tem"), "mine");
  // Missing parent folders are not created; the call fails instead.
  EXPECT_FALSE(EnsureDefaultTemplateFile(home / "no" / "such" / "folder"));
}

TEST(BuiltInPackage, TheBuildPutsTheSameFileBesideThePrograms) {
  // Together these two checks tie three copies to the same bytes: the one compiled in, the one the
  // build places beside the programs and the one in the source tree. A stale build output fails
  // here.
  EXPECT_EQ(test::ReadFileBytes(fs::path(LARK_BIN_DIR) / "@default.tem"),
            std::string(BuiltInTemplatePackageBytes()));
  EXPECT_EQ(test::ReadFileBytes(fs::path(LARK_TEST_SOURCE_DIR) / "resources" / "default.tem"),
            std::string(BuiltInTemplatePackageBytes()));
}

}  // namespace
}  // namespace lark
