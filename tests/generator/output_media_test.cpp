// Generating onto an output folder that cannot take the pages: read-only, or on a full
// file system. The run must say in red that it did not finish, the command line must
// exit 1, no page it did not reach may become an orphan, and the publish that follows
// must delete nothing that was published.
//
// Root ignores file modes, so the read-only folder by mode runs only for other users;
// the read-only and full file systems are small tmpfs mounts, which only root may make.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "store/output_folder.h"
#include "store/crc32.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

struct PageRow {
  int32_t existing, fresh, local;
};

std::map<std::string, PageRow> ReadPageRows(const fs::path& blog) {
  SQLite::Database db(blog.string(), SQLite::OPEN_READONLY);
  SQLite::Statement q(db,
                      "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages");
  std::map<std::string, PageRow> rows;
  while (q.executeStep())
    rows[q.getColumn(0).getString()] = {q.getColumn(1).getInt(), q.getColumn(2).getInt(),
                                        q.getColumn(3).getInt()};
  return rows;
}

enum class Medium { ReadOnlyByMode, ReadOnlyMount, FullFileSystem };

struct MediumCase {
  const char* name;
  Medium medium;
};

// Makes the output folder unable to take new pages, and puts it back when the test ends.
class BrokenMedium {
 public:
  explicit BrokenMedium(fs::path folder) : folder_(std::move(folder)) {}
  ~BrokenMedium() {
    if (mode_) ::chmod(folder_.c_str(), 0755);
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  BrokenMedium(const BrokenMedium&) = delete;
  BrokenMedium& operator=(const BrokenMedium&) = delete;

  // A small tmpfs over the (empty) folder. Returns the reason when it cannot be made.
  std::string mount() {
    fs::create_directories(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=512k,mode=0755") != 0)
      return std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
    mounted_ = true;
    return {};
  }

  void breakIt(Medium medium) {
    switch (medium) {
      case Medium::ReadOnlyByMode:
        ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
        mode_ = true;
        break;
      case Medium::ReadOnlyMount:
        ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                          "size=512k,mode=0755"),
                  0)
            << std::strerror(errno);
        break;
      case Medium::FullFileSystem: {
        // Filled to the last block: the pages of the next run find no room.
        std::ofstream filler(folder_ / "filler.bin", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
        break;
      }
    }
  }

 private:
  fs::path folder_;
  bool mode_ = false;
  bool mounted_ = false;
};

class OutputMediumTest : public ::testing::TestWithParam<MediumCase> {};

TEST_P(OutputMediumTest, AStoppedRunOrphansNothingAndThePublishAfterDeletesNothing) {
  const MediumCase& c = GetParam();
  const bool root = ::geteuid() == 0;
  if (c.medium == Medium::ReadOnlyByMode && root)
    GTEST_SKIP() << "running as root, which ignores file modes";
  if (c.medium != Medium::ReadOnlyByMode && !root)
    GTEST_SKIP() << "only root may mount the small file system this case needs";

  TempDir home;
  WriteTestPackage(home / "@default.tem");
  const fs::path blogFile = home / "site.zdb";
  const fs::path dest = home / "www";
  {
    BlogBuilder b(blogFile, home.path());
    b.options([&](BlogOptionsRec& o) {
      o.BlogUrl = "http://example.com/blog/";
      o.PublishingLocation = 1;
      o.FileCopyDestination = dest.string();
    });
    for (int month = 1; month <= 9; ++month) {
      b.entry(Entry("Entry of month " + std::to_string(month)).at(2008, month, 3).text("Words."));
      b.entry(Entry("Article " + std::to_string(month), kArticlePage)
                  .at(2008, month, 9)
                  .page("article" + std::to_string(month))
                  .text("An article."));
    }
    b.build();
  }
  const fs::path out = OutputFolder(home.path(), blogFile);
  BrokenMedium medium(out);
  if (c.medium != Medium::ReadOnlyByMode) {
    const std::string why = medium.mount();
    if (!why.empty()) GTEST_SKIP() << why;
  }

  CliResult first = RunCliIn(home.path(), {"generate", blogFile.string()});
  ASSERT_EQ(first.rc, 0) << first.out << first.err;
  CliResult published = RunCliIn(home.path(), {"publish", blogFile.string()});
  ASSERT_EQ(published.rc, 0) << published.out << published.err;
  const std::map<std::string, std::string> live = ReadSite(dest);
  ASSERT_TRUE(live.count("index.html"));
  const auto rowsBefore = ReadPageRows(blogFile);

  // Every page changes, then the folder can take none of them.
  {
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblBlog SET BlogTitle = BlogTitle || ' (edited)'");
  }
  medium.breakIt(c.medium);

  CliResult stopped = RunCliIn(home.path(), {"generate", blogFile.string()});
  EXPECT_EQ(stopped.rc, 1) << stopped.out;
  EXPECT_NE(stopped.out.find("*** Generation did not finish."), std::string::npos) << stopped.out;
  EXPECT_EQ(stopped.out.find("Done!"), std::string::npos) << stopped.out;
  EXPECT_EQ(stopped.out.find("Removing orphan"), std::string::npos) << stopped.out;

  const auto rowsAfter = ReadPageRows(blogFile);
  for (const auto& [name, before] : rowsBefore) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(rowsAfter.count(name));
    const PageRow& after = rowsAfter.at(name);
    EXPECT_NE(after.fresh, 0) << "made an orphan";
    EXPECT_EQ(after.existing, before.existing);
    // The row claims the version the folder really holds.
    EXPECT_EQ(CalculateCRC32File(out / name), after.local);
  }

  CliResult publishAgain = RunCliIn(home.path(), {"publish", blogFile.string()});
  EXPECT_EQ(publishAgain.rc, 0) << publishAgain.out << publishAgain.err;
  EXPECT_EQ(ReadSite(dest), live);
}

INSTANTIATE_TEST_SUITE_P(
    Media, OutputMediumTest,
    ::testing::Values(MediumCase{"ReadOnlyFolder", Medium::ReadOnlyByMode},
                      MediumCase{"ReadOnlyFileSystem", Medium::ReadOnlyMount},
                      MediumCase{"FullFileSystem", Medium::FullFileSystem}),
    [](const ::testing::TestParamInfo<MediumCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lark::test
