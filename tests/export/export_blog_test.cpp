// The export job: the file it names, the folder it makes, the status lines, and a blog
// file that stays as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "base/errors.h"
#include "export/export_blog.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;
using test::Entry;
using test::TempDir;

// Everything an export reports to, recorded for the checks. `context` is built from the four
// members above it and so must stay below them. The recorders keep what they are told, so tests
// that compare whole lists start with a fresh Job for each export.
struct Job {
  test::RecordingLog log;
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
  test::FixedClock clock;
  JobContext context{log, status, prompt, clock};
};

TEST(ExportBlog, StatusLinesOfEachType) {
  TempDir dir;
  BlogBuilder(dir / "blog.zdb").entry(Entry("one")).build();
  struct Case {
    ExportType type;
    std::string caption;
    std::vector<std::string> messages;
  } cases[] = {
      {ExportType::Xml, "Exporting Blog as XML", {"Exporting Record  1", "Complete..."}},
      {ExportType::Xls,
       "Exporting Blog as XLS",
       {"Exporting Blog Entries", "Exporting Blog Categories", "Exporting Blog Options",
        "Writing " + (dir.path() / "out" / "20080512143005.xls").string(), "Complete..."}},
      {ExportType::Xlsx,
       "Exporting Blog as XLSX",
       {"Exporting Blog Entries", "Exporting Blog Categories", "Exporting Blog Options",
        "Writing " + (dir.path() / "out" / "20080512143005.xlsx").string(), "Complete..."}},
  };
  // The cases share one output folder, which does not exist before the first export.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Job job;
    auto written = ExportBlog({dir / "blog.zdb", c.type, dir / "out", "20080512143005"}, job.context);
    ASSERT_TRUE(written);
    // The name is the requested base plus the type's extension, with nothing else added.
    EXPECT_EQ(*written, dir.path() / "out" / (std::string("20080512143005") + ExportExtension(c.type)));
    EXPECT_TRUE(fs::is_regular_file(*written));
    EXPECT_EQ(job.status.captions, std::vector<std::string>{c.caption});
    // The whole list is compared, so an additional, missing or reordered message fails.
    EXPECT_EQ(job.status.messages, c.messages);
    EXPECT_FALSE(job.status.visible);
  }
  // Three types, one base name: three files side by side, nothing else.
  int files = 0;
  // With every stem equal to the base name and a count of 3, no temporary file can have been left
  // behind.
  for (const auto& item : fs::directory_iterator(dir.path() / "out")) {
    EXPECT_EQ(item.path().stem(), "20080512143005");
    ++files;
  }
  EXPECT_EQ(files, 3);
}

TEST(ExportBlog, SecondExportReplacesTheFileAndLeavesTheBlogAlone) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.entry(Entry("first"));
  b.build();
  const std::string blogBytes = test::ReadFileBytes(dir / "blog.zdb");
  Job job;
  const ExportRequest request{dir / "blog.zdb", ExportType::Xml, dir.path(), "base"};
  auto first = ExportBlog(request, job.context);
  {
    // The inner block closes the connection before the file's bytes are read again below.
    SQLite::Database db((dir / "blog.zdb").string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblBlog SET BlogTitle = 'second'");
  }
  const std::string changed = test::ReadFileBytes(dir / "blog.zdb");
  auto second = ExportBlog(request, job.context);
  // Both results must hold a path before they are dereferenced.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  const std::string doc = test::ReadFileBytes(*second);
  // The angle brackets make these match an element's whole content. Finding ">second<" but no
  // ">first<" shows the old file was replaced and not added to.
  EXPECT_NE(doc.find(">second<"), std::string::npos);
  EXPECT_EQ(doc.find(">first<"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(dir / "blog.zdb"), changed);
  // Shows that the title change really reached the file, so the two exports had different content
  // to write.
  EXPECT_NE(blogBytes, changed);
}

// A file of an earlier layout, without the second and third category: exported as it
// stands, never upgraded.
TEST(ExportBlog, OlderLayoutExportedWithoutUpgrading) {
  TempDir dir;
  BlogBuilder b(dir / "blog.zdb");
  b.category("Travel", "travel");
  b.entry(Entry("Old").category(b.categoryKeys()[0]));
  // SQLite refuses to drop a column that an index uses, so the index goes first.
  b.db().exec("DROP INDEX IF EXISTS tblBlog_DisplayKey");
  b.db().exec("ALTER TABLE tblBlog DROP COLUMN BlogCategory3");
  b.db().exec("ALTER TABLE tblBlog DROP COLUMN BlogCategory2");
  b.db().exec("UPDATE tblOptions SET OptionValue = '84', OptionInteger = 84 WHERE OptionKey = 999");
  b.build();
  const std::string before = test::ReadFileBytes(dir / "blog.zdb");
  for (ExportType type : {ExportType::Xml, ExportType::Xls, ExportType::Xlsx}) {
    Job job;
    auto written = ExportBlog({dir / "blog.zdb", type, dir.path(), "old"}, job.context);
    ASSERT_TRUE(written) << ExportExtension(type);
    EXPECT_TRUE(job.prompt.errors.empty());
  }
  const std::string doc = test::ReadFileBytes(dir / "old.xml");
  // The dropped columns still appear, as empty elements in their usual order, and the category is
  // written as its title, not its key.
  EXPECT_NE(doc.find("<BlogCategory>Travel</BlogCategory>\r\n\t\t<BlogCategory2></BlogCategory2>\r\n"
                     "\t\t<BlogCategory3></BlogCategory3>"),
            std::string::npos)
      << doc;
  EXPECT_EQ(test::ReadFileBytes(dir / "blog.zdb"), before);
}

TEST(ExportBlog, FolderThatCannotBeMadeCancelsWithTheMessage) {
  TempDir dir;
  BlogBuilder(dir / "blog.zdb").build();
  // A plain file stands where a parent folder is needed, so creating "afile/sub" fails whatever
  // rights the user has.
  test::WriteFileBytes(dir / "afile", "x");
  Job job;
  const fs::path folder = dir.path() / "afile" / "sub";
  auto written = ExportBlog({dir / "blog.zdb", ExportType::Xml, folder, "base"}, job.context);
  EXPECT_FALSE(written);
  // The refusal arrives as an information and an empty result, not as an exception, and the path
  // shown ends in a slash.
  EXPECT_EQ(job.prompt.informations,
            std::vector<std::string>{"File export cancelled. Unable to create directory: " + folder.string() + "/"});
  // No caption was set, so the folder is dealt with before the status window is used.
  EXPECT_TRUE(job.status.captions.empty());
}

TEST(ExportBlog, MissingFolderIsMade) {
  TempDir dir;
  BlogBuilder(dir / "blog.zdb").build();
  Job job;
  // Two levels are missing, and both have to be created.
  auto written = ExportBlog({dir / "blog.zdb", ExportType::Xml, dir / "a" / "b", "base"}, job.context);
  ASSERT_TRUE(written);
  // A blog without entries still gives a complete document: the root element alone, with CRLF line
  // ends.
  EXPECT_EQ(test::ReadFileBytes(*written), "<LarkpageFile>\r\n</LarkpageFile>\r\n");
}

TEST(ExportBlog, FailuresThrowAndCloseTheStatusWindow) {
  TempDir dir;
  BlogBuilder(dir / "blog.zdb").entry(Entry("one")).build();
  {
    Job job;
    // ExportBlog() reports this failure by throwing, so the status window has to be closed on that
    // way out too.
    EXPECT_THROW(ExportBlog({dir / "nothing.zdb", ExportType::Xml, dir.path(), "b"}, job.context), LarkError);
    EXPECT_FALSE(job.status.visible);
  }
  // A folder in the way of the export file: it cannot be written, and stays a folder.
  for (ExportType type : {ExportType::Xml, ExportType::Xls, ExportType::Xlsx}) {
    // The folder takes the very name the export wants, such as "busy.xml", so the write fails for
    // each type.
    fs::create_directories(dir.path() / (std::string("busy") + ExportExtension(type)));
    Job job;
    EXPECT_THROW(ExportBlog({dir / "blog.zdb", type, dir.path(), "busy"}, job.context), LarkError)
        << ExportExtension(type);
    EXPECT_FALSE(job.status.visible);
    EXPECT_TRUE(fs::is_directory(dir.path() / (std::string("busy") + ExportExtension(type))));
  }
  // Nothing half-written is left beside it.
  for (const auto& item : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(item.path().filename() == "blog.zdb" || item.path().stem() == "busy") << item.path();
}

}  // namespace
}  // namespace lark
