// The resized copies of the blog's pictures in whole generation runs: which copies are
// made and what a picture reader sees in them, their rows, when they are made again,
// the run that finds nothing to do, hostile pictures, and the blog that never chose them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "generator/picture_codec.h"
#include "generator/picture_variants.h"
#include "store/blog_db.h"
#include "store/crc32.h"
#include "store/field_codec.h"
#include "store/output_folder.h"
#include "store/page_table.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Row {
  int32_t existing = 0, fresh = 0, local = 0;
};

// A copy's name by its form "NAME-Ww.webp" / ".avif".
bool IsCopyName(const std::string& name) {
  const std::size_t dash = name.rfind('-');
  if (dash == std::string::npos) return false;
  const std::string tail = name.substr(dash + 1);
  return tail.find("w.webp") != std::string::npos || tail.find("w.avif") != std::string::npos;
}

// A program folder with the test package and a blog of real pictures.
struct PictureSite {
  TempDir dir;
  fs::path home = dir.path();
  fs::path blogFile = home / "pics.zdb";
  std::string wide = MakeJpeg(1000, 600);
  std::string narrow = MakePng(300, 200);
  std::string turned = MakeJpeg(600, 400, 6, true);  // held upright: 400 x 600, with a GPS position
  std::unique_ptr<Generation> gen;

  explicit PictureSite(bool responsive = true) {
    WriteTestPackage(home / "@default.tem");
    BlogBuilder b(blogFile, home);
    b.options([&](BlogOptionsRec& o) {
      o.BlogUrl = "http://example.com/blog/";
      o.ResponsivePictures = responsive ? 1 : 0;
      o.PictureWidths = "200, 400,800";
    });
    b.entry(Entry("Photos").at(2020, 5, 1).text("<img src=\"wide.jpg\">"));
    b.picture("wide.jpg", wide).picture("narrow.png", narrow).picture("turned.jpg", turned);
    b.file("notes.txt", "extra\n");
    b.build();
  }
  fs::path folder() const { return OutputFolder(home, blogFile); }
  Generation& run() {
    if (!gen) gen = std::make_unique<Generation>(home, blogFile);
    gen->log.lines.clear();
    EXPECT_TRUE(gen->run());
    return *gen;
  }
  void change(const std::function<void(BlogDb&)>& edit) {
    BlogDb blog(home);
    ScriptedPrompt prompt;
    blog.OpenBlogFile(blogFile, prompt);
    edit(blog);
    blog.SaveOptions();
  }
  void replacePicture(const std::string& name, const std::string& bytes) {
    change([&](BlogDb& blog) {
      SQLite::Statement s(RawDb(blog),
                          "UPDATE tblPictures SET BlogPicture = ?, BlogPictureCRC = ?, "
                          "BlogPictureSize = ? WHERE BlogPictureName = ?");
      BindBlob(s, 1, bytes);
      s.bind(2, CalculateCRC32String(bytes));
      s.bind(3, static_cast<int>(bytes.size()));
      s.bind(4, name);
      s.exec();
    });
  }
  std::map<std::string, Row> rows() const {
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal FROM tblPages");
    std::map<std::string, Row> out;
    while (q.executeStep())
      out[q.getColumn(0).getString()] = {q.getColumn(1).getInt(), q.getColumn(2).getInt(),
                                         q.getColumn(3).getInt()};
    return out;
  }
  std::set<std::string> copies() const {
    std::set<std::string> out;
    for (const auto& [name, bytes] : ReadSite(folder()))
      if (IsCopyName(name)) out.insert(name);
    return out;
  }
  // Each copy's inode (a write gives a file a new one: temporary name, then rename) and
  // bytes, by which a test tells the copies a run wrote.
  std::map<std::string, std::pair<ino_t, std::string>> inodes() const {
    std::map<std::string, std::pair<ino_t, std::string>> out;
    for (const std::string& c : copies()) out[c] = {Inode(folder() / c), ReadFileBytes(folder() / c)};
    return out;
  }
};

// A blog of a few pictures with copies at the widths given, in a program folder of its own.
struct SmallBlog {
  TempDir dir;
  fs::path blogFile = dir / "small.zdb";
  Generation gen{dir.path(), blogFile};
  SmallBlog(const std::string& widths,
            const std::vector<std::pair<std::string, std::string>>& pictures) {
    WriteTestPackage(dir / "@default.tem");
    BlogBuilder b(blogFile, dir.path());
    b.options([&](BlogOptionsRec& o) {
      o.BlogUrl = "http://example.com/blog/";
      o.ResponsivePictures = 1;
      o.PictureWidths = widths;
    });
    for (const auto& [name, bytes] : pictures) b.picture(name, bytes);
    b.build();
  }
  std::map<std::string, std::string> files() const {
    return ReadSite(OutputFolder(dir.path(), blogFile));
  }
};

std::set<std::string> CopiesOf(const std::string& picture, const std::vector<int>& widths) {
  std::set<std::string> out;
  for (int w : widths)
    for (PictureFormat f : {PictureFormat::WebP, PictureFormat::Avif})
      out.insert(PictureVariantName(picture, w, f));
  return out;
}

std::set<std::string> Union(std::initializer_list<std::set<std::string>> sets) {
  std::set<std::string> out;
  for (const auto& s : sets) out.insert(s.begin(), s.end());
  return out;
}

TEST(PictureCopies, EveryPictureGetsItsWidthsInBothFormatsUprightAndWithoutItsPosition) {
  ASSERT_TRUE(CanWritePictureFormat(PictureFormat::Avif)) << "libheif here writes no AVIF";
  PictureSite site;
  Generation& gen = site.run();
  EXPECT_TRUE(gen.log.texts(LogColor::Red).empty()) << gen.log.joined();
  EXPECT_EQ(site.copies(), Union({CopiesOf("wide.jpg", {200, 400, 800}),
                                  CopiesOf("narrow.png", {200}), CopiesOf("turned.jpg", {200})}));
  const std::map<std::string, std::string> files = ReadSite(site.folder());
  // The pictures themselves are copied as stored.
  EXPECT_EQ(files.at("wide.jpg"), site.wide);
  EXPECT_EQ(files.at("turned.jpg"), site.turned);
  struct Expected {
    std::string name, loader;
    int width, height;
  };
  for (const Expected& e : std::vector<Expected>{
           {"wide-200w.webp", "VipsForeignLoadWebpBuffer", 200, 120},
           {"wide-800w.avif", "VipsForeignLoadHeifBuffer", 800, 480},
           {"narrow-200w.webp", "VipsForeignLoadWebpBuffer", 200, 133},
           {"turned-200w.webp", "VipsForeignLoadWebpBuffer", 200, 300},
           {"turned-200w.avif", "VipsForeignLoadHeifBuffer", 200, 300},
       }) {
    SCOPED_TRACE(e.name);
    const SeenPicture seen = SeePicture(files.at(e.name));
    EXPECT_EQ(seen.loader, e.loader);
    EXPECT_EQ(seen.width, e.width);
    EXPECT_EQ(seen.height, e.height);
    EXPECT_FALSE(seen.gps);
  }
  EXPECT_TRUE(SeePicture(site.turned).gps) << "the fixture's picture has no position to drop";
  // Each copy is a file of the run: a row with its bytes' checksum, not yet published.
  const auto rows = site.rows();
  for (const std::string& c : site.copies()) {
    ASSERT_TRUE(rows.count(c)) << c;
    EXPECT_EQ(rows.at(c).fresh, CalculateCRC32String(files.at(c))) << c;
    EXPECT_EQ(rows.at(c).local, rows.at(c).fresh) << c;
    EXPECT_EQ(rows.at(c).existing, 0) << c;
  }
  EXPECT_TRUE(gen.log.contains("...wide-400w.webp is new."));
}

TEST(PictureCopies, KeptMetadataKeepsThePosition) {
  PictureSite site;
  site.change([](BlogDb& blog) { blog.options().KeepPictureMetadata = 1; });
  site.run();
  const SeenPicture seen = SeePicture(ReadSite(site.folder()).at("turned-200w.webp"));
  EXPECT_TRUE(seen.gps);
  EXPECT_EQ(seen.height, 300);  // still turned upright
}

TEST(PictureCopies, AnUnchangedRunOpensNoPictureAndWritesNothing) {
  PictureSite site;
  site.run();
  site.change([](BlogDb& blog) { MarkEveryPage(blog, PageMark::Published, [](const std::string&) {}); });
  const auto inodes = site.inodes();
  ASSERT_FALSE(inodes.empty());
  const uint64_t opened = PictureOpenCount();
  Generation& again = site.run();
  EXPECT_EQ(PictureOpenCount(), opened) << "an unchanged run opened a picture";
  EXPECT_EQ(site.inodes(), inodes);
  EXPECT_TRUE(again.log.contains("Added or Changed: 0 pages, 0 files and pictures "))
      << again.log.joined();
}

TEST(PictureCopies, CopiesAreMadeAgainOnlyForWhatChanged) {
  struct Case {
    std::string what;
    std::function<void(PictureSite&)> change;
    std::set<std::string> remade;  // written again (or new)
    std::set<std::string> gone;    // no longer made: removed as orphans
    // Whether every other copy must be left alone; when not, `remade` must be among those
    // written (a copy made again with the same bytes is not written).
    bool exact = true;
  };
  const std::vector<Case> cases = {
      {"one picture replaced",
       [](PictureSite& s) { s.replacePicture("narrow.png", MakePng(300, 250)); },
       CopiesOf("narrow.png", {200}),
       {}},
      {"the widths changed",
       [](PictureSite& s) {
         s.change([](BlogDb& blog) { blog.options().PictureWidths = "200,500"; });
       },
       CopiesOf("wide.jpg", {500}),
       CopiesOf("wide.jpg", {400, 800})},
      {"metadata kept",
       [](PictureSite& s) {
         s.change([](BlogDb& blog) { blog.options().KeepPictureMetadata = 1; });
       },
       CopiesOf("turned.jpg", {200}),
       {},
       false},
      {"copies turned off",
       [](PictureSite& s) {
         s.change([](BlogDb& blog) { blog.options().ResponsivePictures = 0; });
       },
       {},
       Union({CopiesOf("wide.jpg", {200, 400, 800}), CopiesOf("narrow.png", {200}),
              CopiesOf("turned.jpg", {200})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureSite site;
    site.run();
    const auto before = site.inodes();
    c.change(site);
    Generation& gen = site.run();
    const auto after = site.inodes();
    std::set<std::string> remade, gone;
    for (const auto& [name, inode] : after) {
      auto was = before.find(name);
      if (was == before.end() || was->second != inode) remade.insert(name);
    }
    for (const auto& [name, inode] : before)
      if (!after.count(name)) gone.insert(name);
    if (c.exact) {
      EXPECT_EQ(remade, c.remade);
    } else {
      for (const std::string& r : c.remade) EXPECT_TRUE(remade.count(r)) << r << " was not made again";
    }
    EXPECT_EQ(gone, c.gone);
    const auto rows = site.rows();
    for (const std::string& g : c.gone) {
      ASSERT_TRUE(rows.count(g)) << g << ": an orphan keeps its row for publishing";
      EXPECT_EQ(rows.at(g).fresh, 0) << g;
    }
    EXPECT_TRUE(gen.log.texts(LogColor::Red).empty()) << gen.log.joined();
  }
}

TEST(PictureCopies, AMissingCopyIsPutBackWithoutBeingReportedAsAChange) {
  PictureSite site;
  site.run();
  const fs::path lost = site.folder() / "wide-400w.avif";
  const std::string bytes = ReadSite(site.folder()).at("wide-400w.avif");
  ASSERT_TRUE(fs::remove(lost));
  site.run();
  ASSERT_TRUE(fs::exists(lost));
  EXPECT_EQ(ReadFileBytes(lost), bytes) << "the same libvips makes the same bytes";
}

// Hostile pictures beside a sound one: the run ends, a red line names the picture, the
// picture itself is in the site as stored, and it gets no copy; the sound one gets its.
TEST(PictureCopies, HostilePicturesAreRedLinesAndStillCopied) {
  const std::string jpeg = MakeJpeg(640, 480);
  std::string huge = jpeg;  // the frame header says 40000 x 40000
  for (std::size_t i = 2; i + 8 < huge.size(); ++i)
    if (static_cast<unsigned char>(huge[i]) == 0xFF && static_cast<unsigned char>(huge[i + 1]) == 0xC0) {
      huge[i + 5] = static_cast<char>(40000 >> 8);
      huge[i + 6] = static_cast<char>(40000 & 0xFF);
      huge[i + 7] = static_cast<char>(40000 >> 8);
      huge[i + 8] = static_cast<char>(40000 & 0xFF);
      break;
    }
  // A real small PNG whose header says 30000 x 30000: its few bytes of data would inflate
  // to 2.7 GB of pixels.
  std::string bomb = MakePng(64, 64);
  for (std::size_t at : {16, 20}) {
    bomb[at] = 0;
    bomb[at + 1] = 0;
    bomb[at + 2] = static_cast<char>(30000 >> 8);
    bomb[at + 3] = static_cast<char>(30000 & 0xFF);
  }
  const uLong ihdrCrc = crc32(0, reinterpret_cast<const Bytef*>(bomb.data() + 12), 17);
  for (int i = 0; i < 4; ++i) bomb[29 + i] = static_cast<char>((ihdrCrc >> (24 - 8 * i)) & 0xFF);
  struct Case {
    std::string what, name, bytes;
  };
  const std::vector<Case> cases = {
      {"cut short", "cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"huge dimensions", "huge.jpg", huge},
      {"not a picture", "notes.jpg", "just some text, not a picture at all\n"},
      {"a decompression bomb", "bomb.png", bomb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallBlog blog("320", {{c.name, c.bytes}, {"good.jpg", jpeg}});
    Generation& gen = blog.gen;
    ASSERT_TRUE(gen.run());
    const std::vector<std::string> red = gen.log.texts(LogColor::Red);
    ASSERT_EQ(red.size(), 1u) << gen.log.joined();
    EXPECT_NE(red[0].find("picture " + c.name + " gets no resized copies"), std::string::npos)
        << red[0];
    const auto files = blog.files();
    ASSERT_TRUE(files.count(c.name));
    EXPECT_EQ(files.at(c.name), c.bytes);
    EXPECT_FALSE(files.count(PictureVariantName(c.name, 320, PictureFormat::WebP)));
    EXPECT_TRUE(files.count("good-320w.webp"));
    // Told again the next time, from what the run remembers: nothing is opened.
    const uint64_t opened = PictureOpenCount();
    ASSERT_TRUE(gen.run());
    EXPECT_EQ(PictureOpenCount(), opened);
    EXPECT_EQ(gen.log.texts(LogColor::Red), red);
  }
}

TEST(PictureCopies, APictureUnderAWrongNameIsReadByWhatItIs) {
  SmallBlog blog("100", {{"really-a-png.jpg", MakePng(300, 150)}});
  ASSERT_TRUE(blog.gen.run());
  EXPECT_TRUE(blog.gen.log.texts(LogColor::Red).empty()) << blog.gen.log.joined();
  const auto files = blog.files();
  ASSERT_TRUE(files.count("really-a-png-100w.webp"));
  EXPECT_EQ(SeePicture(files.at("really-a-png-100w.webp")).height, 50);
}

TEST(PictureCopies, WidthsThatAreNoWidthsAreNamedAndTheOthersUsed) {
  PictureSite site;
  site.change([](BlogDb& blog) { blog.options().PictureWidths = "200, big, 0, 99999"; });
  Generation& gen = site.run();
  EXPECT_EQ(gen.log.texts(LogColor::Red),
            (std::vector<std::string>{
                "*** Error: \"big\" in Picture Widths is not a width in pixels (16 to 16383) ***",
                "*** Error: \"0\" in Picture Widths is not a width in pixels (16 to 16383) ***",
                "*** Error: \"99999\" in Picture Widths is not a width in pixels (16 to 16383) ***"}));
  EXPECT_EQ(site.copies(), Union({CopiesOf("wide.jpg", {200}), CopiesOf("narrow.png", {200}),
                                  CopiesOf("turned.jpg", {200})}));
}

// A blog that has not chosen copies gets the files it always got, and libvips is not even
// asked about its pictures.
TEST(PictureCopies, ABlogWithoutTheOptionGetsNoCopyAndNoNewTable) {
  PictureSite site(false);
  const uint64_t opened = PictureOpenCount();
  site.run();
  EXPECT_EQ(PictureOpenCount(), opened);
  EXPECT_TRUE(site.copies().empty());
  std::set<std::string> names;
  for (const auto& [name, bytes] : ReadSite(site.folder())) names.insert(name);
  for (const auto& [name, row] : site.rows()) EXPECT_TRUE(names.count(name)) << name;
  SQLite::Database db(site.blogFile.string(), SQLite::OPEN_READONLY);
  EXPECT_FALSE(db.tableExists("tblPictureCopies"));
}

}  // namespace
}  // namespace lark::test
