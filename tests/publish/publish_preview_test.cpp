// Publish Preview and the deletion cap: what a run would do, from the page table and the
// output folder alone, and the question asked before a run deletes much.
#include <gtest/gtest.h>

#include <filesystem>

#include "publish/publish_preview.h"
#include "tests/publish/publish_fixture.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Checks that a publish preview predicts the run without doing any of it, and that a run asks
// before it deletes much. The fixture fills the page table and the output folder, preview() turns
// them into a plan and log lines, and the tests compare these with fixed text or with what
// publish() then does. The deletion tests build a published site with site(), queue an answer for
// the prompt, publish, and count files and rows afterwards. The last test checks the threshold and
// the wording of the question with no blog at all.
class PublishPreviewTest : public PublishFixture {
 protected:
  fs::path destination() const { return dir_ / "www"; }
  void copyTo() {
    options([&](BlogOptionsRec& o) {
      o.PublishingLocation = 1;
      o.FileCopyDestination = destination().string();
    });
  }
  PublishPlan preview(int limit = kPublishToWebLimit) {
    BlogDb& b = blog();
    // The log outlives a call, so it is emptied first: a second preview in the same test can then
    // expect its own heading as the first line.
    log.lines.clear();
    return PreviewPublishBlog(b, limit, log);
  }
  // `published` rows published long ago, `deleting` of them no longer generated, and
  // their files at the destination.
  void site(int published, int deleting) {
    copyTo();
    fs::create_directories(destination());
    for (int i = 0; i < published; ++i) {
      // Counting from 1000 keeps the names at four digits, and p1000.html is an orphan as soon as
      // `deleting` is at least 1; the refusal check below relies on that row.
      std::string name = "p" + std::to_string(1000 + i) + ".html";
      WriteFileBytes(destination() / name, "old " + name);
      if (i < deleting)
        orphan(name, 4242);
      else
        publishedPage(name, "old " + name);
    }
  }
  // Counts the entries of the top level only, which is enough because site() makes no subfolders.
  // The folder must exist, or the iterator throws.
  int filesAtDestination() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(destination())) ++n;
    return n;
  }
};

TEST_F(PublishPreviewTest, ListsUploadsWithSizesAndDeletionsAndChangesNothing) {
  newPage("index.html", std::string(1234, 'i'));
  changedPage("feed.xml", "<rss/>");
  publishedPage("old.html", "published");
  orphan("gone.html", 77);
  orphan("never.html", 0);
  row("lost.html", 0, 5);  // its file is not in the output folder
  row("../evil.html", 0, 6);
  row("a\r\nDELE x", 0, 7);
  options([](BlogOptionsRec& o) {
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    o.FtpPort = "1";  // nothing listens there; nothing may try
  });
  // Taken after the last row is set up, so that any difference later can come only from a preview.
  const auto before = rows();

  PublishPlan p = preview();

  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Publish Preview (FTP) - nothing is sent, deleted or recorded.",
                             "...../evil.html refused: the name would reach outside the target "
                             "directory.",
                             "...a??DELE x refused: the name would reach outside the target "
                             "directory.",
                             "...Would upload index.html (new, 1,234 bytes)",
                             "...Would upload lost.html (new) - its file is missing from the "
                             "output folder",
                             "...Would upload feed.xml (changed, 6 bytes)",
                             "...Would delete gone.html",
                             "...Would forget never.html (never published)",
                             "Would upload 3 files (1,240 bytes) and delete 1 file of 3 published.",
                             "The run would ask before it deletes them.",
                         }));
  EXPECT_EQ(log.texts(LogColor::Red).size(), 3u);
  // index.html, lost.html and feed.xml. The missing file still counts as an upload but adds no
  // bytes: 1,234 + 6 = 1,240. The two refused names count nowhere.
  EXPECT_EQ(p.uploads, 3);
  EXPECT_EQ(p.missing, 1);
  EXPECT_EQ(p.deletions, 1);
  EXPECT_EQ(p.forgotten, 1);
  EXPECT_EQ(p.publishedFiles, 3);  // feed.xml, old.html, gone.html
  EXPECT_EQ(rows(), before);
  // One deletion of three published is more than a quarter, so the plan says the run would ask;
  // the preview itself must not.
  EXPECT_TRUE(prompt.questions.empty());

  // A file copy's preview: its own words, and its folder is not made.
  blog().options().PublishingLocation = 1;
  blog().options().FileCopyDestination = destination().string();
  p = preview();
  EXPECT_EQ(log.texts().front(), "Publish Preview (File Copy) - nothing is sent, deleted or recorded.");
  EXPECT_TRUE(log.contains("...../evil.html refused: the name would reach outside the destination "
                           "folder."));
  EXPECT_EQ(p.uploads, 3);
  // Nothing in this test makes the folder, so if it existed here the preview would have created
  // it.
  EXPECT_FALSE(fs::exists(destination()));
  EXPECT_EQ(rows(), before);
}

// The preview of a limited run names exactly the files that run then copies or deletes.
class PreviewLimitTest : public PublishPreviewTest, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewLimitTest, TakesTheRowsTheRunTakes) {
  const int limit = GetParam();
  copyTo();
  for (int i = 0; i < 12; ++i) newPage("n" + std::to_string(10 + i) + ".html", "page");
  publishedPage("n12a.html", "published");  // never uses up the limit
  orphan("n13a.html", 0);
  orphan("n14a.html", 88);
  row("n15/x.html", 0, 9);  // refused: uses up nothing
  // The preview has to come before the run, which changes the rows that both read.
  PublishPlan p = preview(limit);
  std::vector<std::string> planned;
  for (const PlannedFile& item : p.items) planned.push_back(item.row.key);

  PublishSummary s = publish(limit);

  std::vector<std::string> done;
  // Preview lines begin with "...Would", so these prefixes pick out the run's own actions, and
  // what follows the prefix is the page's key.
  for (const std::string& t : log.texts())
    for (const std::string what : {"...Copying ", "...Deleting "})
      if (t.rfind(what, 0) == 0) done.push_back(t.substr(what.size()));
  // Compares the order as well as the names, so preview and run must walk the rows alike.
  EXPECT_EQ(planned, done);
  EXPECT_EQ(p.skipped, s.skipped);
  EXPECT_EQ(static_cast<int>(p.items.size()), s.processed);
}

// 3, 7 and 10 are all below the 12 new pages, so those runs must stop with work left over.
INSTANTIATE_TEST_SUITE_P(Limits, PreviewLimitTest, ::testing::Values(3, 7, 10, kPublishToWebLimit));

struct CapCase {
  const char* name;
  int published, deleting;
  bool asks;
  Answer answer;
};

class DeletionCapTest : public PublishPreviewTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(DeletionCapTest, AsksBeforeDeletingMuchAndNoKeepsEveryFile) {
  const CapCase& c = GetParam();
  site(c.published, c.deleting);
  newPage("new.html", "new");
  prompt.answer(c.answer);

  PublishSummary s = publish();

  // Where no question is due the answer is No, so a question asked by mistake would also keep the
  // files and fail the counts below.
  const bool deletes = !c.asks || c.answer == Answer::Yes;
  if (c.asks) {
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0], "This run would delete " + std::to_string(c.deleting) +
                                       " files from the destination folder (of " +
                                       std::to_string(c.published) + " published). Delete them?");
  } else {
    EXPECT_TRUE(prompt.questions.empty());
  }
  EXPECT_EQ(test::ReadFileBytes(destination() / "new.html"), "new");  // uploads go on
  EXPECT_EQ(s.sent, 1);
  EXPECT_EQ(s.deleted, deletes ? c.deleting : 0);
  EXPECT_EQ(s.skipped, deletes ? 0 : c.deleting);
  // With 3 of 8 to delete, Yes leaves 1 + 8 - 3 = 6 files and No leaves 9. The row goes or stays
  // with its file, so the table has the same count.
  EXPECT_EQ(filesAtDestination(), 1 + c.published - (deletes ? c.deleting : 0));
  EXPECT_EQ(static_cast<int>(rows().size()), 1 + c.published - (deletes ? c.deleting : 0));
  if (!deletes) {
    EXPECT_EQ(rows()["p1000.html"], (RowState{4242, 0}));  // as it was: deleted next time
    EXPECT_TRUE(log.contains("Deleting nothing this time: " + std::to_string(c.deleting) +
                             " files stay on the destination folder and in the page table."));
    EXPECT_FALSE(log.contains("...Deleting "));
    std::vector<std::string> lines = log.texts();
    // The skipped count stands just before the closing line of the log, hence the second line from
    // the end.
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(c.deleting) + " record(s) skipped.");
  }
}

// Each limit is tried on both sides. 2 of 8 is exactly a quarter and passes, 3 of 8 does not. 101
// of 500 is about a fifth, so there only the limit of a hundred can bring up the question.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionCapTest,
    ::testing::Values(CapCase{"AQuarterIsNotAsked", 8, 2, false, Answer::No},
                      CapCase{"MoreThanAQuarterYes", 8, 3, true, Answer::Yes},
                      CapCase{"MoreThanAQuarterNo", 8, 3, true, Answer::No},
                      CapCase{"HundredOfFiveHundredIsNotAsked", 500, 100, false, Answer::No},
                      CapCase{"MoreThanAHundredNo", 500, 101, true, Answer::No},
                      CapCase{"MoreThanAHundredYes", 500, 101, true, Answer::Yes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeletionCap, CountsAgainstTheRule) {
  struct Case {
    int deletions, published;
    bool asks;
  };
  // An empty site asks nothing, and 101 of 10000 asks although it is barely one percent.
  const Case cases[] = {{0, 0, false}, {1, 4, false}, {1, 3, true},   {25, 100, false},
                        {26, 100, true}, {100, 10000, false}, {101, 10000, true}};
  for (const Case& c : cases)
    EXPECT_EQ(DeletionsNeedConsent(c.deletions, c.published), c.asks)
        << c.deletions << " of " << c.published;
  EXPECT_EQ(DeletionQuestion(140, 300, "the server"),
            "This run would delete 140 files from the server (of 300 published). Delete them?");
  // A single deletion says "1 file", not "1 files".
  EXPECT_EQ(DeletionQuestion(1, 1, "the server"),
            "This run would delete 1 file from the server (of 1 published). Delete them?");
}

}  // namespace
}  // namespace lark::test
