// The plan of a run, from page-table rows alone: which files go, why, and in what order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publish/publish_plan.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

using Action = PlannedFile::Action;
using Reason = PlannedFile::Reason;

// One planned file as "key:reason", in the plan's order.
std::vector<std::string> Shown(const PublishPlan& plan) {
  std::vector<std::string> out;
  for (const PlannedFile& f : plan.items) {
    const char* why = "";
    switch (f.reason) {
      case Reason::New: why = "new"; break;
      case Reason::Changed: why = "changed"; break;
      case Reason::MissingOnServer: why = "missing"; break;
      case Reason::OtherSizeOnServer: why = "size"; break;
      case Reason::NewDestination: why = "elsewhere"; break;
      case Reason::Orphan: why = "orphan"; break;
      case Reason::NeverPublished: why = "never"; break;
    }
    out.push_back(f.row.key + ":" + why);
    EXPECT_EQ(f.action, f.reason == Reason::Orphan || f.reason == Reason::NeverPublished
                            ? Action::Delete
                            : Action::Upload)
        << f.row.key;
  }
  return out;
}

std::vector<std::string> Keys(const std::vector<PageRow>& rows) {
  std::vector<std::string> out;
  for (const PageRow& r : rows) out.push_back(r.key);
  return out;
}

// In key order, as the page table gives them: a changed page sorts before the new one
// it links to, and an orphan before both.
const std::vector<PageRow> kRows = {
    {"a-gone.html", 0, 11},      // orphan, published
    {"b-changed.html", 5, 4},    // changed
    {"c-same.html", 6, 6},       // published: not in the plan
    {"d-new.html", 7, 0},        // new
    {"e-never.html", 0, 0},      // orphan never published
    {"f-changed.html", 8, 3},    // changed
    {"g-new.html", 9, 0},        // new
};

struct LimitCase {
  int limit;
  std::vector<std::string> items;
  int skipped;
};

TEST(PublishPlan, NewFilesFirstThenChangedThenDeletionsOfTheRowsTheLimitTakes) {
  const LimitCase cases[] = {
      {999999,
       {"d-new.html:new", "g-new.html:new", "b-changed.html:changed", "f-changed.html:changed",
        "a-gone.html:orphan", "e-never.html:never"},
       0},
      // The limit takes rows in key order; the order of the run comes after.
      {3, {"d-new.html:new", "b-changed.html:changed", "a-gone.html:orphan"}, 3},
      {1, {"a-gone.html:orphan"}, 5},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.limit);
    const PublishPlan plan = PlanPublish(kRows, {.limit = c.limit});
    EXPECT_EQ(Shown(plan), c.items);
    EXPECT_EQ(plan.skipped, c.skipped);
    EXPECT_EQ(plan.publishedFiles, 4);
  }
  const PublishPlan all = PlanPublish(kRows, {.limit = 999999});
  EXPECT_EQ(all.uploads, 4);
  EXPECT_EQ(all.deletions, 1);
  EXPECT_EQ(all.forgotten, 1);
  // Replaced and deleted files lose their published version before the first change.
  EXPECT_EQ(Keys(all.forgetFirst),
            (std::vector<std::string>{"a-gone.html", "b-changed.html", "f-changed.html"}));
  EXPECT_TRUE(all.dropFirst.empty());
}

TEST(PublishPlan, RefusedNamesUseUpNothingAndAreNotTouched) {
  const std::vector<PageRow> rows = {
      {"../up.html", 1, 0}, {"a.html", 2, 0}, {"b\r\nDELE x", 3, 0}, {"c.html", 4, 0}};
  auto noControl = [](const std::string& name) { return name.find('\r') == std::string::npos; };
  const PublishPlan plan = PlanPublish(rows, {.limit = 2, .acceptsName = noControl});
  EXPECT_EQ(plan.refused, (std::vector<std::string>{"../up.html", "b\r\nDELE x"}));
  EXPECT_EQ(Shown(plan), (std::vector<std::string>{"a.html:new", "c.html:new"}));
  EXPECT_EQ(plan.skipped, 0);
}

TEST(PublishPlan, NewDestinationSendsEveryGeneratedFileAndDeletesNothing) {
  const PublishPlan plan = PlanPublish(kRows, {.limit = 999999, .newDestination = true});
  EXPECT_EQ(Shown(plan), (std::vector<std::string>{
                             "b-changed.html:elsewhere", "c-same.html:elsewhere",
                             "d-new.html:elsewhere", "f-changed.html:elsewhere",
                             "g-new.html:elsewhere"}));
  EXPECT_EQ(plan.deletions, 0);
  // The orphans' rows go without a word to the new place, which never had them, and no
  // row keeps a version that was published elsewhere, whatever the limit takes.
  EXPECT_EQ(Keys(plan.dropFirst), (std::vector<std::string>{"a-gone.html", "e-never.html"}));
  EXPECT_EQ(Keys(plan.forgetFirst), (std::vector<std::string>{"a-gone.html", "b-changed.html",
                                                              "c-same.html", "f-changed.html"}));
  const PublishPlan limited = PlanPublish(kRows, {.limit = 2, .newDestination = true});
  EXPECT_EQ(limited.attempts(), 2);
  EXPECT_EQ(limited.skipped, 3);
  EXPECT_EQ(limited.forgetFirst.size(), 4u);
}

TEST(PublishPlan, HeldDeletionsStayForALaterRunWithTheirRows) {
  PublishPlan plan = PlanPublish(kRows, {.limit = 999999});
  plan.holdDeletions();
  EXPECT_EQ(Shown(plan), (std::vector<std::string>{"d-new.html:new", "g-new.html:new",
                                                   "b-changed.html:changed",
                                                   "f-changed.html:changed"}));
  EXPECT_EQ(plan.skipped, 2);
  EXPECT_EQ(plan.deletions, 0);
  // The held orphan keeps the version it has on the server.
  EXPECT_EQ(Keys(plan.forgetFirst), (std::vector<std::string>{"b-changed.html", "f-changed.html"}));
}

TEST(PublishPlan, ServerViewFindsPublishedFilesMissingOrOfAnotherSize) {
  TempDir dir;
  WriteFileBytes(dir.path() / "same.html", "12345");
  WriteFileBytes(dir.path() / "short.html", "12345");
  WriteFileBytes(dir.path() / "gone.html", "12345");
  WriteFileBytes(dir.path() / "unsized.html", "12345");
  const std::vector<PageRow> rows = {{"gone.html", 1, 1},     {"nolocal.html", 2, 2},
                                     {"same.html", 3, 3},     {"short.html", 4, 4},
                                     {"unsized.html", 5, 5},  {"waiting.html", 6, 0}};
  const ServerFiles server = {{"nolocal.html", 9},
                              {"same.html", 5},
                              {"short.html", 3},
                              {"unsized.html", std::nullopt},
                              {"other.txt", 1}};
  const PublishPlan plan =
      PlanPublish(rows, {.limit = 999999, .sizesFrom = dir.path(), .server = &server});
  EXPECT_EQ(Shown(plan), (std::vector<std::string>{"waiting.html:new", "gone.html:missing",
                                                   "short.html:size"}));
  EXPECT_EQ(plan.compared, 5);
  // A listing without sizes finds only what is missing.
  EXPECT_EQ(plan.unmeasured, (std::vector<std::string>{"nolocal.html"}));
  EXPECT_EQ(Keys(plan.serverDifferences()), (std::vector<std::string>{"gone.html", "short.html"}));
}

TEST(PublishPlan, SizesOfTheUploadsComeFromTheOutputFolder) {
  TempDir dir;
  WriteFileBytes(dir.path() / "a.html", std::string(1000, 'a'));
  WriteFileBytes(dir.path() / "b.html", "bb");
  const std::vector<PageRow> rows = {{"a.html", 1, 0}, {"b.html", 2, 9}, {"lost.html", 3, 0}};
  const PublishPlan plan = PlanPublish(rows, {.limit = 999999, .sizesFrom = dir.path()});
  ASSERT_EQ(plan.items.size(), 3u);
  EXPECT_EQ(plan.uploadBytes, 1002u);
  EXPECT_EQ(plan.missing, 1);
  EXPECT_FALSE(plan.items[1].size.has_value());  // lost.html, a new file like a.html
}

}  // namespace
}  // namespace lark::test
