// kill -9 of the real updater at each rename and at moments chosen from a seed, and two
// updaters at once on one program folder. After each: what the main program does at its
// start (or the next updater) leaves the installation all old or all new, with the old
// modes, and nothing of the run behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "tests/faults/kill_campaign.h"
#include "tests/faults/updater_faults.h"
#include "tests/faults/updater_process.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

void Report(const char* name, unsigned seed, int kills, int landed, std::chrono::steady_clock::time_point start) {
  std::printf("[faults] %s: seed %u, %d kills planned, %d landed before the end, %.0f s\n", name, seed, kills, landed,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(stdout);
}

TEST(KilledUpdater, AtEachRenameAndAtRandomMomentsTheInstallationIsAllOldOrAllNew) {
  const CampaignSettings settings = CampaignSettings::FromEnvironment(30);
  SCOPED_TRACE("seed " + std::to_string(settings.seed));
  const auto start = std::chrono::steady_clock::now();
  UpdaterFaults f;
  // A whole run first: the moments to choose from, and the promise of a run that ends.
  UpdaterOutcome whole;
  {
    UpdaterProcess run(f.program());
    whole = run.follow(std::nullopt);
  }
  ASSERT_TRUE(whole.installed) << whole.summary();
  ASSERT_EQ(f.state(), "new");
  ASSERT_GT(whole.renames, 0);
  if (settings.verbose) std::printf("[faults] updater: a whole run %s\n", whole.summary().c_str());

  int kills = 0, landed = 0;
  auto killAt = [&](UpdaterMoment moment) {
    f.fresh();
    UpdaterOutcome outcome;
    {
      UpdaterProcess run(f.program());
      outcome = run.follow(moment);
    }
    ++kills;
    landed += outcome.killed;
    if (settings.verbose)
      std::printf("[faults] updater: %s: %s\n", moment.describe().c_str(), outcome.summary().c_str());
    CheckAfterKill(f, moment.describe() + ": " + outcome.summary(), kills % 2 == 0);
    return !::testing::Test::HasFailure();
  };
  for (int k = 1; k <= whole.renames; ++k)
    if (!killAt({UpdaterMoment::By::Renames, k})) return;
  std::mt19937 rng(settings.seed);
  std::uniform_int_distribution<int> moment(1, whole.changes);
  for (int i = 0; i < settings.kills; ++i)
    if (!killAt({UpdaterMoment::By::Changes, moment(rng)})) return;
  Report("updater", settings.seed, kills, landed, start);
  EXPECT_GT(landed, 0);
}

TEST(KilledUpdater, TwoUpdatersAtOnceOnOneFolder) {
  const CampaignSettings settings = CampaignSettings::FromEnvironment(5);
  SCOPED_TRACE("seed " + std::to_string(settings.seed));
  const auto start = std::chrono::steady_clock::now();
  UpdaterFaults f;
  std::mt19937 rng(settings.seed ^ 0x5bd1e995u);
  std::uniform_int_distribution<int> moment(1, 60);
  int landed = 0;
  for (int round = 0; round < 2 * settings.kills; ++round) {
    // Every other round the first is killed at some moment as well.
    const bool kill = round % 2 == 1;
    const std::optional<UpdaterMoment> at =
        kill ? std::optional<UpdaterMoment>({UpdaterMoment::By::Changes, moment(rng)}) : std::nullopt;
    SCOPED_TRACE("round " + std::to_string(round) + (at ? ", first: " + at->describe() : ""));
    f.fresh();
    UpdaterProcess first(f.program());
    UpdaterProcess second(f.program());
    const UpdaterOutcome a = first.follow(at);
    landed += a.killed;
    UpdaterOutcome b;
    // The one that did not install is either refused or, when the other was killed,
    // finishes the job.
    if (!a.installed) b = second.follow(std::nullopt);
    const int held = f.holdFolder();
    first.end();
    second.end();
    ::close(held);
    SCOPED_TRACE("first " + a.summary() + "; second " + b.summary());
    if (!a.installed) {
      EXPECT_TRUE(b.installed || !b.errors.empty());
    }
    if (!a.errors.empty()) {
      EXPECT_NE(a.errors.find("Another update is being installed"), std::string::npos);
    }
    if (!b.errors.empty() && b.errors.find("Another update is being installed") == std::string::npos) {
      EXPECT_NE(b.errors.find("update archive"), std::string::npos);
    }
    CheckAfterKill(f, "after both", false);
    if (!a.killed) {
      EXPECT_EQ(f.state(), "new");
    }
    if (::testing::Test::HasFailure()) return;
  }
  Report("two updaters", settings.seed, settings.kills, landed, start);
}

}  // namespace
}  // namespace lark::test
