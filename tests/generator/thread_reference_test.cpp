// A run on one thread is the reference for every other thread count: the same blog,
// generated side by side on one thread and on many, must leave the same files byte for
// byte, the same page-table rows and the same log, whether the run is clean, follows a
// change, finds nothing to do, or is stopped part-way.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/cpu_count.h"
#include "base/errors.h"
#include "base/job_context.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/generator/site_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/random_pieces.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// More than one of each kind of thread even on a two-core runner.
unsigned ManyThreads() { return std::max(4u, CpusForThisProcess()); }

// Says stop once the run has reached a given number of files.
class StopAtStep final : public Progress {
 public:
  StopAtStep(int at, std::atomic<bool>& stop) : at_(at), stop_(stop) {}
  void step(int done, int, const std::string&) override {
    if (at_ > 0 && done >= at_) stop_ = true;
  }
  void bytes(std::uintmax_t, std::uintmax_t) override {}
  void finish(const std::string&) override {}

 private:
  int at_;
  std::atomic<bool>& stop_;
};

using PageRows = std::vector<std::tuple<std::string, int, int, int>>;

// What a run leaves behind that anyone may see.
struct Outcome {
  bool reachedEnd = false;
  std::vector<std::string> log;  // colour and text, the program folder's path replaced
  std::map<std::string, std::string> files;
  PageRows rows;
  std::vector<std::string> steps;  // the run's phases, the one that stopped it last
};

// One program folder with the same blog file as every other.
class Copy {
 public:
  Copy(const fs::path& blogFile, const std::string& package, unsigned threads)
      : threads_(threads) {
    fs::copy_file(blogFile, file_);
    if (package == "builtin")
      EXPECT_TRUE(EnsureDefaultTemplateFile(home_.path()));
    else
      WriteTestPackage(home_.path() / "@default.tem");
  }

  void change(const std::function<void(BlogDb&)>& edit) {
    BlogDb blog(home_.path());
    blog.OpenBlogFile(file_, prompt_);
    edit(blog);
  }

  // stopAt: the file at which the run is told to stop; 0 runs to the end.
  Outcome generate(int stopAt = 0) {
    RecordingLog log;
    RecordingStatus status;
    FixedClock clock;
    std::atomic<bool> stop{false};
    StopAtStep progress(stopAt, stop);
    JobContext job{log, status, prompt_, clock};
    job.cancel = &stop;
    job.progress = &progress;
    GenerationSettings settings;
    settings.threads = threads_;
    Outcome out;
    {
      BlogDb blog(home_.path());
      blog.OpenBlogFile(file_, prompt_);
      auto noteSteps = [&](const GenerationResult& result) {
        for (const auto& phase : result.phases) out.steps.push_back(phase.name);
        out.steps.push_back("stopped in: " + result.stoppedIn);
      };
      try {
        const GenerationResult result = GeneratePages(blog, job, settings);
        out.reachedEnd = result.reachedEnd;
        noteSteps(result);
      } catch (const GenerationStopped& stopped) {
        out.reachedEnd = false;
        noteSteps(stopped.reached());
      }
      SQLite::Statement q(RawDb(blog),
                          "SELECT PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal "
                          "FROM tblPages ORDER BY PageKey");
      while (q.executeStep())
        out.rows.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getInt(),
                              q.getColumn(2).getInt(), q.getColumn(3).getInt());
    }
    const std::string home = home_.path().string();
    for (const auto& [color, text] : log.lines) {
      std::string line = text;
      for (std::size_t at; (at = line.find(home)) != std::string::npos;)
        line.replace(at, home.size(), "<home>");
      out.log.push_back(std::to_string(static_cast<int>(color)) + " " + line);
    }
    out.files = ReadSite(OutputFolder(home_.path(), file_));
    return out;
  }

 private:
  unsigned threads_;
  TempDir home_;
  fs::path file_ = home_.path() / "blog.zdb";
  ScriptedPrompt prompt_;
};

// The reference and the copy on many threads, taken through the same steps.
class SideBySide {
 public:
  SideBySide(const fs::path& blogFile, const std::string& package)
      : one_(blogFile, package, 1), many_(blogFile, package, ManyThreads()) {}

  void change(const std::function<void(BlogDb&)>& edit) {
    one_.change(edit);
    many_.change(edit);
  }
  // Both runs, held to each other; returns the reference's.
  Outcome generate(const std::string& step, int stopAt = 0) {
    SCOPED_TRACE(step);
    Outcome one = one_.generate(stopAt);
    Outcome many = many_.generate(stopAt);
    EXPECT_EQ(one.reachedEnd, many.reachedEnd) << step;
    EXPECT_EQ(one.steps, many.steps) << step;
    ExpectSameLog(one.log, many.log, step);
    ExpectSameFiles(one.files, many.files, step);
    EXPECT_TRUE(one.rows == many.rows) << step << ": the page tables differ";
    return one;
  }

 private:
  static void ExpectSameLog(const std::vector<std::string>& one,
                            const std::vector<std::string>& many, const std::string& step) {
    const std::size_t n = std::min(one.size(), many.size());
    for (std::size_t i = 0; i < n; ++i)
      if (one[i] != many[i]) {
        ADD_FAILURE() << step << ": log line " << i << " is \"" << many[i]
                      << "\" on many threads, \"" << one[i] << "\" on one";
        return;
      }
    EXPECT_EQ(one.size(), many.size()) << step << ": log lines";
  }
  static void ExpectSameFiles(const std::map<std::string, std::string>& one,
                              const std::map<std::string, std::string>& many,
                              const std::string& step) {
    std::vector<std::string> differ;
    for (const auto& [name, bytes] : one) {
      auto other = many.find(name);
      if (other == many.end() || other->second != bytes) differ.push_back(name);
    }
    for (const auto& [name, bytes] : many)
      if (!one.count(name)) differ.push_back(name);
    EXPECT_TRUE(differ.empty()) << step << ": " << differ.size() << " files differ, first "
                                << (differ.empty() ? "" : differ.front());
  }

  Copy one_, many_;
};

int PagesWritten(const Outcome& out) {
  return static_cast<int>(std::count_if(out.log.begin(), out.log.end(), [](const std::string& l) {
    return l.find("...building page ") != std::string::npos;
  }));
}

// Entries of every type over three years, several in one minute (the order of those
// rests on their keys), in five categories, with texts long enough to be stored packed.
void FillRandomBlog(BlogBuilder& b, int entries, uint32_t seed) {
  for (int c = 0; c < 5; ++c) b.category("Topic " + std::to_string(c), "topic" + std::to_string(c));
  RandomPieces words({"lark ", "page ", "morning ", "<b>bold</b> ", "river ", "\r\n\r\n",
                      "a [link](http://x.example/) ", "**strong** ", "stone ", "& ", "é "},
                     seed);
  b.picture("sky.jpg", std::string("\xFF\xD8\xFF\xE0 sky", 8));
  b.file("notes.txt", "extra file\n");
  SQLite::Transaction t(b.db());
  for (int i = 0; i < entries; ++i) {
    int32_t type = kBlogEntry;
    const int roll = words.below(100);
    if (roll < 20)
      type = kArticlePage;
    else if (roll < 23)
      type = kStaticPage;
    else if (roll < 25)
      type = kHiddenPage;
    else if (roll < 27)
      type = kRedirectPage;
    else if (roll < 29)
      type = kFreeFormatPage;
    if (i == 7) type = kHomePage;
    if (i == 11) type = kRecentEntriesPage;
    // A minute of its own for most, a shared minute for every tenth.
    const int minute = i % 10 == 0 ? 0 : words.below(60);
    Entry e("Entry " + std::to_string(i) + " " + words.make(3), type);
    e.at(2006 + words.below(3), 1 + words.below(12), 1 + words.below(28), words.below(24), minute);
    e.text(words.make(60));
    if (type != kBlogEntry) e.page("p" + std::to_string(i));
    if (type == kRedirectPage) e.url("http://elsewhere.example/" + std::to_string(i));
    const int category = words.below(7);
    if (category < 5) e.category(b.categoryKeys()[static_cast<std::size_t>(category)]);
    b.entry(e);
  }
  t.commit();
}

void SetArchive(BlogDb& blog, int byDate) {
  blog.options().ArchiveByDate = byDate;
  blog.SaveOptions();
}

// The steps every blog is taken through, each held to the reference.
void TakeThroughEverySituation(const fs::path& blogFile, const std::string& package) {
  SideBySide site(blogFile, package);
  const Outcome clean = site.generate("clean, archives by month");
  ASSERT_TRUE(clean.reachedEnd);
  ASSERT_GT(PagesWritten(clean), 0);
  EXPECT_TRUE(site.generate("unchanged").reachedEnd);

  site.change([](BlogDb& blog) {
    SQLite::Database& db = RawDb(blog);
    db.exec("UPDATE tblBlog SET BlogTitle = BlogTitle || ' (edited)' WHERE BlogKey % 7 = 0");
    db.exec("DELETE FROM tblBlog WHERE BlogKey % 13 = 0 AND BlogKey > 12");
    SetArchive(blog, 1);
  });
  EXPECT_TRUE(site.generate("after a change, archives by week").reachedEnd);

  // Stopped at about half of the files a clean run reaches, then finished.
  site.change([](BlogDb& blog) {
    RawDb(blog).exec("UPDATE tblBlog SET BlogTitle = BlogTitle || '!' WHERE BlogKey % 3 = 0");
    SetArchive(blog, 2);
  });
  const int half = std::max(2, static_cast<int>(clean.files.size()) / 2);
  EXPECT_FALSE(site.generate("stopped part-way, archives by day", half).reachedEnd);
  EXPECT_TRUE(site.generate("finished after the stop").reachedEnd);
  EXPECT_TRUE(site.generate("unchanged after the stop").reachedEnd);
}

TEST(ThreadReference, ExampleBlogOnManyThreadsIsTheRunOnOne) {
  TempDir dir;
  BlogBuilder b(dir / "example.zdb", dir.path());
  b.options([](BlogOptionsRec& o) { o.BlogUrl = "http://example.com/blog/"; });
  b.category("Travel", "travel").category("Food", "food");
  const int32_t travel = b.categoryKeys()[0], food = b.categoryKeys()[1];
  b.entry(Entry("First trip").at(2008, 4, 10).text("Off we go.").category(travel));
  b.entry(Entry("Lunch").at(2008, 4, 22).text("Soup.").category(food));
  b.entry(Entry("About me", kArticlePage).at(2008, 5, 1).page("about").text("Who I am."));
  b.entry(Entry("Dinner").at(2008, 5, 12, 19).text("Fish.").category(food, travel));
  b.picture("me.jpg", std::string("\xFF\xD8\xFF\xE0 picture bytes"));
  b.build();
  TakeThroughEverySituation(dir / "example.zdb", "builtin");
}

TEST(ThreadReference, RandomBlogOnManyThreadsIsTheRunOnOne) {
  TempDir dir;
  BlogBuilder b(dir / "random.zdb", dir.path());
  b.options([](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/blog/";
    o.Rss091Feed = 1;
    o.RssItemEntries = 25;
  });
  FillRandomBlog(b, 2000, 28);
  b.build();
  TakeThroughEverySituation(dir / "random.zdb", "test");
}

// Resized copies are made a batch of pictures at a time on every CPU; the files, rows and
// lines must still be those of one thread, the hostile picture's red line in its place.
TEST(ThreadReference, PictureCopiesOnManyThreadsAreThoseOfOne) {
  TempDir dir;
  BlogBuilder b(dir / "pictures.zdb", dir.path());
  b.options([](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/blog/";
    o.ResponsivePictures = 1;
    o.PictureWidths = "64,128";
  });
  b.entry(Entry("Pictures").at(2020, 1, 2).text("<img src=\"p0.jpg\">"));
  for (int i = 0; i < 9; ++i)
    b.picture("p" + std::to_string(i) + (i % 3 == 2 ? ".png" : ".jpg"),
              i % 3 == 2 ? MakePng(150 + 10 * i, 100) : MakeJpeg(100 + 20 * i, 90, i % 8 + 1));
  b.picture("broken.jpg", MakeJpeg(300, 200).substr(0, 400));
  b.build();
  TakeThroughEverySituation(dir / "pictures.zdb", "builtin");
}

}  // namespace
}  // namespace lark::test
