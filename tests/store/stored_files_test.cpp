// Pictures and extra files taken into the blog file, replaced, removed and written out.
#include "store/stored_files.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/blog_db.h"
#include "store/crc32.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;

// Follows pictures and extra files into the blog file and out again: adding, replacing, removing
// and saving to disk. The byte helpers put together small JPEG and PNG headers, so image sizes are
// known without sample files. Rows that exist beforehand are queued on the builder before Open,
// and answers on the prompt before the call that asks. Results are read back through the raw
// database. The clock stands at 2008-05-12 while built rows carry 2008-04-01, which tells a new
// date from an old one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}
// Both image formats store numbers with the high byte first: 640 is 0x0280 and becomes 02 80.
std::string Big16(int v) { return Bytes({(v >> 8) & 0xFF, v & 0xFF}); }
std::string Big32(uint32_t v) { return Big16(int(v >> 16)) + Big16(int(v & 0xFFFF)); }

// A baseline JPEG header of the given size, enough for the size reader.
std::string Jpeg(int width, int height) {
  // The segment length 17 counts itself (2), the precision (1), height and width (4), the
  // component count (1) and three components of 3 bytes. JPEG puts height before width, so the two
  // arguments are written in reverse.
  return Bytes({0xFF, 0xD8, 0xFF, 0xC0}) + Big16(17) + Bytes({8}) + Big16(height) +
         Big16(width) + Bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9});
}

std::string Png(uint32_t width, uint32_t height) {
  // The header chunk holds 13 bytes: width and height at 4 each, then five single-byte settings.
  // PNG puts width first, unlike JPEG. The checksum at the end is just zero, and the cases below
  // still expect the size to be read.
  return Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) + Big32(13) + "IHDR" +
         Big32(width) + Big32(height) + Bytes({8, 6, 0, 0, 0}) + Big32(0);
}

class StoredFilesTest : public ::testing::Test {
 protected:
  RecordContext& Open() {
    builder.build();
    blog.OpenBlogFile(dir / "blog.zdb", prompt);
    return ctx;
  }
  // Source files go into a folder of their own, apart from the blog file.
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir / "in");
    fs::path p = dir / "in" / name;
    test::WriteFileBytes(p, bytes);
    return p;
  }

  // The order matters: ctx takes the objects declared above it, and blog and builder take their
  // paths from dir.
  test::TempDir dir;
  test::FixedClock clock{{2008, 5, 12, 14, 30, 5}};
  test::ScriptedPrompt prompt;
  test::RecordingStatus status;
  BlogDb blog{dir.path()};
  RecordContext ctx{blog, prompt, status, clock};
  BlogBuilder builder{dir / "blog.zdb"};
};

TEST_F(StoredFilesTest, AddPictureStoresBytesChecksumDateAndSize) {
  RecordContext& c = Open();
  // The extra 5000 bytes follow the end of the image, so size, checksum and stored bytes must
  // cover the whole file and not just the part the size reader looks at.
  std::string bytes = Jpeg(640, 480) + std::string(5000, '\x7f');
  AddResult r = AddPicture(c, Write("x.jpg", bytes));
  ASSERT_EQ(r.outcome, AddOutcome::Added) << r.failure;
  std::optional<PictureRow> row = ReadPictureRow(RawDb(blog), r.key);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name, "x.jpg");
  EXPECT_EQ(row->width, 640);
  EXPECT_EQ(row->height, 480);
  EXPECT_EQ(row->size, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(row->crc, CalculateCRC32String(bytes));
  EXPECT_EQ(row->date, "2008-05-12 14:30:05");
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), r.key), bytes);
  SQLite::Statement q(RawDb(blog), "SELECT BlogPictureType FROM tblPictures");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getString(), "0");
  // A name not yet stored is added without a question.
  EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(StoredFilesTest, PictureSizesAreReadByExtension) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
  };
  // Three results are told apart: the real size, -1 for an extension that is not measured whatever
  // the content, and 0 for a measured extension whose content gives no size. Width and height
  // differ in the measured cases, so swapping them would be noticed.
  const Case cases[] = {
      {"a.jpg", Jpeg(640, 480), 640, 480},
      {"b.JPG", Jpeg(12, 34), 12, 34},
      {"c.PNG", Png(300, 200), 300, 200},
      {"d.png", Png(1, 2), 1, 2},
      {"e.bmp", Png(300, 200), -1, -1},
      {"f.jpeg", Jpeg(640, 480), -1, -1},  // only ".jpg" is measured
      {"g.gif", "not a gif at all", 0, 0},
      {"h.jpg", "", 0, 0},
      {"noext", Jpeg(5, 5), -1, -1},
  };
  RecordContext& c = Open();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AddResult r = AddPicture(c, Write(k.name, k.bytes));
    ASSERT_EQ(r.outcome, AddOutcome::Added) << r.failure;
    std::optional<PictureRow> row = ReadPictureRow(RawDb(blog), r.key);
    EXPECT_EQ(row->width, k.width);
    EXPECT_EQ(row->height, k.height);
    EXPECT_EQ(row->size, static_cast<int32_t>(k.bytes.size()));
  }
}

TEST_F(StoredFilesTest, ReplacingAPictureIgnoresCaseAndShowsTheStoredDate) {
  builder.picture("photo.jpg", "old bytes", 10, 20);
  RecordContext& c = Open();
  fs::path fresh = Write("Photo.JPG", Jpeg(8, 9));
  // The question names the incoming file but gives the date of the row it would replace.
  const std::string question = "Replace Blog Picture? \n\nPhoto.JPG\n\n ( Added 2008-04-01 12:00:00).";

  // Cancel must leave the old name and bytes alone; the same file is then offered again and
  // accepted.
  prompt.cancel();
  EXPECT_EQ(AddPicture(c, fresh).outcome, AddOutcome::Cancelled);
  std::vector<PictureRow> list = ReadPictureList(RawDb(blog));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "photo.jpg");
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), list[0].key), "old bytes");

  prompt.ok();
  AddResult r = AddPicture(c, fresh);
  ASSERT_EQ(r.outcome, AddOutcome::Added);
  list = ReadPictureList(RawDb(blog));
  ASSERT_EQ(list.size(), 1u);
  // The list still has one row, and it takes the spelling of the new file.
  EXPECT_EQ(list[0].name, "Photo.JPG");
  EXPECT_EQ(list[0].width, 8);
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), r.key), Jpeg(8, 9));
  EXPECT_EQ(prompt.questions, (std::vector<std::string>{question, question}));
}

TEST_F(StoredFilesTest, ReplacingAFileShowsTheDateItWasAdded) {
  builder.file("notes.txt", "first");
  RecordContext& c = Open();
  prompt.ok();
  AddResult r = AddFile(c, Write("NOTES.txt", "second"));
  ASSERT_EQ(r.outcome, AddOutcome::Added);
  EXPECT_EQ(prompt.questions,
            std::vector<std::string>{
                "Replace Blog File? \n\nNOTES.txt\n\n ( Added 2008-04-01 12:00:00)."});
  std::vector<StoredFileRow> list = ReadFileList(RawDb(blog));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "NOTES.txt");
  EXPECT_EQ(list[0].size, 6);
  EXPECT_EQ(list[0].crc, CalculateCRC32String("second"));
  // The replacement carries the clock's date, although the question showed the old one.
  EXPECT_EQ(list[0].date, "2008-05-12 14:30:05");
  EXPECT_EQ(ReadStoredFileBytes(RawDb(blog), r.key), "second");
}

TEST_F(StoredFilesTest, WhatCannotBeReadIsNotAddedAndReplacesNothing) {
  // These names match two of the sources that fail below. If the old row were removed before the
  // new file had been read, its content would be lost here.
  builder.picture("gone.png", "kept").file("dir", "kept too");
  RecordContext& c = Open();
  fs::create_directories(dir / "in" / "dir");
  struct Case {
    const char* what;
    fs::path path;
    bool picture;
  };
  const Case cases[] = {
      {"missing file", dir / "in" / "gone.png", true},
      {"a folder", dir / "in" / "dir", false},
      {"a name with a backslash", Write("a\\b.txt", "x"), false},
      {"a path ending in a separator", dir / "in" / "", false},
  };
  // Any replace question would be answered with Ok, so the stored rows survive because the reading
  // fails and not because the user declined.
  prompt.setDefault(Answer::Ok);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    AddResult r = k.picture ? AddPicture(c, k.path) : AddFile(c, k.path);
    EXPECT_EQ(r.outcome, AddOutcome::Failed);
    EXPECT_FALSE(r.failure.empty());
  }
  // The reason comes back in the result's failure text; showing it is left to the caller.
  EXPECT_TRUE(prompt.informations.empty());
  EXPECT_TRUE(prompt.errors.empty());
  ASSERT_EQ(ReadPictureList(RawDb(blog)).size(), 1u);
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), ReadPictureList(RawDb(blog))[0].key), "kept");
  ASSERT_EQ(ReadFileList(RawDb(blog)).size(), 1u);
  EXPECT_EQ(ReadStoredFileBytes(RawDb(blog), ReadFileList(RawDb(blog))[0].key), "kept too");
}

TEST_F(StoredFilesTest, LongNamesAreCutToTheFieldAndStillFoundForReplacement) {
  RecordContext& c = Open();
  // The name has 134 characters and the field keeps 120, so the stored name loses its extension
  // and ends up as 120 times "p".
  std::string longName = std::string(130, 'p') + ".png";
  ASSERT_EQ(AddPicture(c, Write(longName, Png(3, 4))).outcome, AddOutcome::Added);
  prompt.cancel();
  // Cancelled proves that a question was asked: the lookup must use the cut name too. Comparing
  // the full name would find no match and add a second row.
  EXPECT_EQ(AddPicture(c, Write(longName, Png(3, 4))).outcome, AddOutcome::Cancelled);
  std::vector<PictureRow> list = ReadPictureList(RawDb(blog));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, std::string(120, 'p'));
}

TEST_F(StoredFilesTest, RemovalsAskWithNameAndDate) {
  builder.picture("p.gif", "gif").file("f.zip", "zip");
  RecordContext& c = Open();
  int32_t pic = ReadPictureList(RawDb(blog))[0].key;
  int32_t file = ReadFileList(RawDb(blog))[0].key;
  // Answers are used up in the order of the calls: both removals are declined first, then both are
  // confirmed.
  prompt.cancel().cancel().ok().ok();
  EXPECT_FALSE(RemovePicture(c, pic));
  EXPECT_FALSE(RemoveFile(c, file));
  EXPECT_TRUE(ReadPictureRow(RawDb(blog), pic));
  EXPECT_TRUE(ReadFileRow(RawDb(blog), file));
  EXPECT_TRUE(RemovePicture(c, pic));
  EXPECT_TRUE(RemoveFile(c, file));
  EXPECT_FALSE(ReadPictureRow(RawDb(blog), pic));
  EXPECT_FALSE(ReadFileRow(RawDb(blog), file));
  const std::string picQ = "Remove Blog Picture? \n\np.gif\n\n ( Added 2008-04-01 12:00:00).";
  const std::string fileQ = "Remove Blog File? \n\nf.zip\n\n ( Added 2008-04-01 12:00:00).";
  EXPECT_EQ(prompt.questions, (std::vector<std::string>{picQ, fileQ, picQ, fileQ}));
  // Nothing left: nothing is asked.
  EXPECT_FALSE(RemovePicture(c, pic));
  EXPECT_FALSE(RemoveFile(c, file));
  // Still the four questions from before, so a key without a row returns false before the prompt
  // is reached.
  EXPECT_EQ(prompt.questions.size(), 4u);
}

TEST_F(StoredFilesTest, SaveFileAsWritesTheStoredBytes) {
  // The length is given so that the zero byte does not end the string: 3 + 1 + 5 + 1 = 10 bytes.
  std::string bytes("zip\0bytes\xff", 10);
  builder.file("f.zip", bytes);
  Open();
  int32_t key = ReadFileList(RawDb(blog))[0].key;
  fs::path out = dir / "out.zip";
  // The existing file is longer than the new content, so its tail would remain if the file were
  // not emptied first.
  test::WriteFileBytes(out, "older content that is longer");
  ASSERT_TRUE(SaveFileAs(RawDb(blog), key, out));
  EXPECT_EQ(test::ReadFileBytes(out), bytes);
  // The two failures differ: an unknown key returns false and creates no file, while a path that
  // cannot be written throws.
  EXPECT_FALSE(SaveFileAs(RawDb(blog), key + 1, dir / "none.zip"));
  EXPECT_FALSE(fs::exists(dir / "none.zip"));
  EXPECT_THROW(SaveFileAs(RawDb(blog), key, dir / "no" / "such" / "folder.zip"), LarkError);
}

TEST(SaveFileAsSuggestion, KeepsTheDialogInTheProgramFolder) {
  fs::path home = "/home/me/larkpage";
  EXPECT_EQ(SaveFileAsSuggestion(home, "f.zip"), home / "f.zip");
  EXPECT_EQ(SaveFileAsSuggestion(home, "../../etc/passwd"), home);
  // Joining a folder with an absolute path in std::filesystem gives the absolute path alone, so
  // the stored name cannot simply be appended. Names with folder parts fall back to the program
  // folder without a file name.
  EXPECT_EQ(SaveFileAsSuggestion(home, "/etc/passwd"), home);
  EXPECT_EQ(SaveFileAsSuggestion(home, ""), home);
}

}  // namespace
}  // namespace lark
