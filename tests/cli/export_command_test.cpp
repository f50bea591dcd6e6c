// export: the file written is the last line printed; the blog file is only read.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>

#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Gives the text after the last line break, ignoring one break at the very end. For "a\nb\n" the
// final break goes, the last remaining one is at index 1, and the result is "b". Text without a
// break comes back whole, and empty text stays empty.
std::string LastLine(const std::string& out) {
  std::string text = out;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

TEST(CliExport, EachTypeWritesOneFileAndPrintsIt) {
  test::TempDir home;
  const std::string blog = test::BlogBuilder(home / "b.zdb").entry(test::Entry("Hello")).build().string();
  // The bytes are kept from before the three exports and compared after the last one, so a change
  // made by any type would show.
  const std::string before = test::ReadFileBytes(blog);
  struct Case {
    const char* type;
    const char* extension;
    const char* statusLine;
  } cases[] = {{"xml", ".xml", "Exporting Record  1"},
               {"xls", ".xls", "Exporting Blog Options"},
               {"xlsx", ".xlsx", "Exporting Blog Options"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Neither out nor the folder below it exists yet, so the export has to create both levels.
    // Each type gets its own folder.
    const fs::path dir = home.path() / "out" / c.type;
    test::CliResult r = test::RunCliIn(home.path(), {"export", blog, "--type", c.type, "--dir", dir.string()});
    ASSERT_EQ(r.rc, 0) << r.out << r.err;
    const fs::path written = LastLine(r.out);
    EXPECT_EQ(written.parent_path(), dir);
    const std::string stem = written.stem().string();
    EXPECT_EQ(written.extension(), c.extension);
    EXPECT_TRUE(stem.size() == 14 && std::all_of(stem.begin(), stem.end(), ::isdigit)) << written;
    EXPECT_TRUE(fs::is_regular_file(written));
    EXPECT_NE(r.out.find(c.statusLine), std::string::npos) << r.out;
  }
  EXPECT_EQ(test::ReadFileBytes(blog), before);
}

// The blog lies in sub, apart from the program folder, so the result shows which of the two is the
// default. The flag comes before the blog here and after it elsewhere: both orders work.
TEST(CliExport, WithoutDirTheProgramFolder) {
  test::TempDir home;
  fs::create_directories(home / "sub");
  const std::string blog = test::BlogBuilder(home / "sub" / "b.zdb").build().string();
  test::CliResult r = test::RunCliIn(home.path(), {"export", "--type", "xml", blog});
  ASSERT_EQ(r.rc, 0) << r.out << r.err;
  EXPECT_EQ(fs::path(LastLine(r.out)).parent_path(), home.path());
  // A blog without entries still gives a complete file, the root element alone with CR LF line
  // ends.
  EXPECT_EQ(test::ReadFileBytes(LastLine(r.out)), "<LarkpageFile>\r\n</LarkpageFile>\r\n");
}

TEST(CliExport, UsageAndFailures) {
  test::TempDir home;
  const std::string blog = test::BlogBuilder(home / "b.zdb").build().string();
  // In order: no type, an unknown type, no blog, and two blogs.
  const std::vector<std::vector<std::string>> usage = {
      {"export", blog},
      {"export", blog, "--type", "csv"},
      {"export", "--type", "xml"},
      {"export", blog, blog, "--type", "xml"},
  };
  // The argument counts are 2, 4, 3 and 5, all different, so the printed size tells which case
  // failed.
  for (const auto& args : usage) EXPECT_EQ(test::RunCliIn(home.path(), args).rc, 2) << args.size();

  test::CliResult missing = test::RunCliIn(home.path(), {"export", (home / "none.zdb").string(), "--type", "xml"});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_FALSE(fs::exists(home / "none.zdb"));

  // An ordinary file stands where a parent folder is needed, so creating the directory must fail.
  // That is a failure with exit code 1, not a usage error, and the message goes to standard
  // output.
  test::WriteFileBytes(home / "file", "x");
  test::CliResult blocked =
      test::RunCliIn(home.path(), {"export", blog, "--type", "xml", "--dir", (home / "file" / "x").string()});
  EXPECT_EQ(blocked.rc, 1);
  EXPECT_NE(blocked.out.find("File export cancelled. Unable to create directory: " + (home / "file" / "x").string() + "/"),
            std::string::npos)
      << blocked.out;
}

}  // namespace
}  // namespace lark
