// The package's attached files written through a generation run's page tracker.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "generator/page_tracking.h"
#include "store/crc32.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Builds a blog with one picture and a template package with four attached files, extracts the
// package through a page tracker, and compares the log, the prompt's errors, the counts, the
// tblPages rows and the output folder. The four files stand for a plain write, a clash with the
// blog's picture, bad hexadecimal text and a name that climbs out. A second run starts from the
// rows and the folder that the first one left.
int32_t RowNew(SQLite::Database& db, const std::string& key) {
  SQLite::Statement q(db, "SELECT PageCRCNew FROM tblPages WHERE PageKey = ?");
  q.bind(1, key);
  return q.executeStep() ? q.getColumn(0).getInt() : -1;  // -1: no row
}

TEST(TrackedExtraction, FilesAreTrackedCountedAndFailuresReported) {
  test::TempDir dir;
  // One level below the temporary folder, so that ../up.css would land in dir, where the test
  // looks for it.
  const fs::path out = dir / "out";
  fs::create_directories(out);
  test::BlogBuilder builder(dir / "b.zdb");
  // Has the name of an attached file, which is what brings the "overriden" note and leaves
  // logo.gif without a row.
  builder.picture("logo.gif", "the blog's own logo");
  SQLite::Database db(builder.build().string(), SQLite::OPEN_READWRITE);

  TemplatePackage pkg;
  pkg.lines = NewPackageLines();
  pkg.lines.push_back(AttachedFileRecord("style.css", BytesToHex("body {}")));
  pkg.lines.push_back(AttachedFileRecord("logo.gif", BytesToHex("package logo")));
  // G is no hexadecimal digit, so this file fails in decoding: an error at the prompt, no file and
  // no row.
  pkg.lines.push_back(AttachedFileRecord("broken.gif", "4G"));
  pkg.lines.push_back(AttachedFileRecord("../up.css", BytesToHex("x")));

  // Makes a new tracker each time, so a second run knows the first only through tblPages and the
  // out folder.
  auto run = [&](test::RecordingLog& log, test::ScriptedPrompt& prompt) {
    PageTracker tracker(db, out, log);
    tracker.ClearGeneratedMarks();
    ExtractTemplateFiles(pkg, db, tracker, log, prompt);
    tracker.FinishRun();
    return tracker.counts();
  };

  test::RecordingLog log;
  test::ScriptedPrompt prompt;
  PageCounts counts = run(log, prompt);
  EXPECT_EQ(log.texts(LogColor::Plain),
            (std::vector<std::string>{
                "Processing Template Package...", "...Extracting Template File style.css",
                "...style.css is new.", "...Extracting Template File logo.gif",
                "...Note: Template file logo.gif is overriden by Pictures or Files",
                "...Extracting Template File broken.gif", "Processing Template Package complete..."}));
  ASSERT_EQ(log.texts(LogColor::Red).size(), 1u);
  EXPECT_NE(log.texts(LogColor::Red)[0].find("\"../up.css\""), std::string::npos);
  EXPECT_EQ(prompt.errors,
            (std::vector<std::string>{"Error extracting broken.gif from template package. Sorry."}));
  EXPECT_EQ(counts.filesChanged, 1);
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), "body {}");
  EXPECT_EQ(RowNew(db, "style.css"), CalculateCRC32String("body {}"));
  EXPECT_EQ(RowNew(db, "logo.gif"), -1);
  EXPECT_EQ(RowNew(db, "broken.gif"), -1);
  EXPECT_FALSE(fs::exists(out / "broken.gif"));
  EXPECT_FALSE(fs::exists(dir / "up.css"));

  // Published, the package file is left alone; deleted by hand, it comes back uncounted.
  db.exec("UPDATE tblPages SET PageCRCExisting = PageCRCNew");
  // With the two checksums now equal, style.css counts as unchanged, but its absence must still
  // make the tracker write it.
  fs::remove(out / "style.css");
  test::RecordingLog again;
  test::ScriptedPrompt prompt2;
  EXPECT_EQ(run(again, prompt2).filesChanged, 0);
  EXPECT_FALSE(again.contains("style.css is new"));
  EXPECT_FALSE(again.contains("style.css has changes"));
  EXPECT_EQ(test::ReadFileBytes(out / "style.css"), "body {}");
}

}  // namespace
}  // namespace lark
