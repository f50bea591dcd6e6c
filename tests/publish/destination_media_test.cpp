// Publishing by file copy onto a destination that is full or read-only, through the
// command line: the run says so in red and exits 1, nothing published is deleted, and
// every row that says "published" has its file whole at the destination. Full and
// read-only file systems are small tmpfs mounts, made only where mounting is allowed
// (as root); a folder without write permission stands for read-only media otherwise.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "store/output_folder.h"
#include "store/crc32.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// A tmpfs of the given size on `where`, unmounted again when the object goes.
class TmpfsMount {
 public:
  TmpfsMount(const fs::path& where, const std::string& size) : where_(where) {
    fs::create_directories(where);
    std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      error_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_ && ::umount2(where_.c_str(), 0) != 0) ::umount2(where_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool remount(unsigned long flags, const std::string& options) {
    return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string error_;
};

struct Row {
  int32_t existing = 0, fresh = 0;
  bool operator==(const Row&) const = default;
};

class DestinationMediaTest : public ::testing::Test {
 protected:
  // A site once published whole, then generated again: two pages unchanged, one
  // changed, one gone, and large new ones, so that a small destination fills up
  // part-way through the run.
  DestinationMediaTest() {
    BlogBuilder b(blog_, home_.path());
    const std::map<std::string, std::string> live = {
        {"about.html", "<p>about</p>"}, {"links.html", "<p>links</p>"}};
    for (const auto& [name, text] : live) {
      int32_t crc = CalculateCRC32String(text);
      b.page(name, crc, crc, crc);
      WriteFileBytes(output() / name, text);
      before_[name] = text;
    }
    const std::string newIndex = "<p>index, generated again</p>" + std::string(40 * 1024, 'i');
    int32_t indexCrc = CalculateCRC32String(newIndex);
    b.page("index.html", CalculateCRC32String("<p>index as published</p>"), indexCrc, indexCrc);
    WriteFileBytes(output() / "index.html", newIndex);
    before_["index.html"] = "<p>index as published</p>";
    b.page("gone.html", CalculateCRC32String("<p>gone</p>"), 0, 0);
    before_["gone.html"] = "<p>gone</p>";
    for (char c = 'a'; c <= 'f'; ++c) {
      std::string name = std::string("big-") + c + ".html";
      std::string text = std::string(48 * 1024, c);
      int32_t crc = CalculateCRC32String(text);
      b.page(name, 0, crc, crc);
      WriteFileBytes(output() / name, text);
    }
    b.options([&](BlogOptionsRec& o) {
      o.PublishingLocation = 1;
      o.FileCopyDestination = dest_.string();
    });
    b.build();
  }

  fs::path output() const { return OutputFolder(home_.path(), blog_); }
  void placePublishedSite() {
    for (const auto& [name, text] : before_) WriteFileBytes(dest_ / name, text);
  }
  CliResult publish() { return RunCliIn(home_.path(), {"publish", blog_.string()}); }

  std::map<std::string, Row> rows() const {
    SQLite::Database db(blog_.string());
    SQLite::Statement q(db, "SELECT PageKey, PageCRCExisting, PageCRCNew FROM tblPages");
    std::map<std::string, Row> out;
    while (q.executeStep())
      out[q.getColumn(0).getString()] = {q.getColumn(1).getInt(), q.getColumn(2).getInt()};
    return out;
  }
  std::map<std::string, std::string> destination() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dest_))
      files[e.path().filename()] = ReadFileBytes(e.path());
    return files;
  }

  // What must hold after any run, finished or not.
  void expectRowsExact() const {
    const std::map<std::string, std::string> files = destination();
    for (const auto& [name, row] : rows()) {
      SCOPED_TRACE(name);
      if (row.fresh != 0 && row.fresh == row.existing) {
        ASSERT_EQ(files.count(name), 1u) << "published, but not at the destination";
        EXPECT_EQ(CalculateCRC32String(files.at(name)), row.fresh) << "not whole";
      }
    }
    // Every page that was live is still there, old or new, and whole.
    for (const auto& [name, text] : before_) {
      if (name == "gone.html") continue;
      SCOPED_TRACE(name);
      ASSERT_EQ(files.count(name), 1u);
      EXPECT_TRUE(files.at(name) == text || files.at(name) == ReadFileBytes(output() / name))
          << "neither the live version nor the new one";
    }
    for (const auto& [name, bytes] : files) {
      EXPECT_EQ(name.find(".lark-tmp"), std::string::npos) << name;
      EXPECT_EQ(name.rfind("~~~", 0), std::string::npos) << name;
    }
  }

  // The run that meets read-only media: stopped before it copies or deletes a file.
  void expectReadOnlyRunChangesNothing() {
    placePublishedSite();
    const auto files = destination();
    const auto rowsBefore = rows();
    makeReadOnly_();

    CliResult r = publish();

    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("\n*** Unable to write to destination directory.\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("...Copying"), std::string::npos);
    EXPECT_EQ(r.out.find("...Deleting"), std::string::npos);
    EXPECT_EQ(destination(), files);
    EXPECT_EQ(rows(), rowsBefore);
  }

  TempDir home_;
  fs::path blog_ = home_ / "site.zdb";
  fs::path dest_ = home_ / "www";
  std::map<std::string, std::string> before_;  // the published site at the destination
  std::function<void()> makeReadOnly_;
};

TEST_F(DestinationMediaTest, FullDestinationKeepsEveryRowExactAndTheNextRunFinishes) {
  TmpfsMount tmpfs(dest_, "160k");
  if (!tmpfs.mounted())
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << tmpfs.error()
                 << "); run the tests as root to try a full destination";
  placePublishedSite();

  CliResult full = publish();

  EXPECT_EQ(full.rc, 1) << full.out;
  EXPECT_NE(full.out.find(" copy failed.\n"), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("\nFile Copy complete with "), std::string::npos) << full.out;
  expectRowsExact();
  std::size_t sent = 0, pending = 0;
  for (const auto& [name, row] : rows()) {
    if (row.fresh == 0) continue;
    bool big = name.rfind("big-", 0) == 0;
    if (row.fresh == row.existing)
      sent += big;
    else
      ++pending;
  }
  EXPECT_GT(sent, 0u) << "the destination was full before the run";
  EXPECT_GT(pending, 0u) << "the destination never filled up";

  // With room again, the next run sends exactly what is still missing.
  ASSERT_TRUE(tmpfs.remount(0, "size=1m")) << std::strerror(errno);
  CliResult next = publish();
  EXPECT_EQ(next.rc, 0) << next.out;
  std::size_t copies = 0;
  for (std::size_t p = next.out.find("...Copying "); p != std::string::npos;
       p = next.out.find("...Copying ", p + 1))
    ++copies;
  EXPECT_EQ(copies, pending);
  expectRowsExact();
  for (const auto& [name, row] : rows()) EXPECT_EQ(row.existing, row.fresh) << name;
  EXPECT_FALSE(fs::exists(dest_ / "gone.html"));
}

TEST_F(DestinationMediaTest, ReadOnlyMountStopsTheRunBeforeAnyChange) {
  TmpfsMount tmpfs(dest_, "1m");
  if (!tmpfs.mounted())
    GTEST_SKIP() << "a tmpfs cannot be mounted here (" << tmpfs.error()
                 << "); the read-only folder test covers read-only media without root";
  makeReadOnly_ = [&] { ASSERT_TRUE(tmpfs.remount(MS_RDONLY, "size=1m")) << std::strerror(errno); };
  expectReadOnlyRunChangesNothing();
}

TEST_F(DestinationMediaTest, ReadOnlyFolderStopsTheRunBeforeAnyChange) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes into folders without write permission; the read-only mount "
                    "test covers read-only media as root";
  struct Writable {
    fs::path folder;
    ~Writable() {
      std::error_code ec;
      fs::permissions(folder, fs::perms(0755), ec);  // so that the folder can be removed
    }
  } writableAgain{dest_};
  makeReadOnly_ = [&] { fs::permissions(dest_, fs::perms(0555)); };
  expectReadOnlyRunChangesNothing();
}

}  // namespace
}  // namespace lark::test
