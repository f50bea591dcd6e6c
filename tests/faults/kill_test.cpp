// kill -9 of generation and publishing runs at many moments, on a blog of a few thousand
// entries, with the promises checked after every run (see kill_campaign.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "tests/faults/kill_campaign.h"
#include "tests/publish/ftp_test_server.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 2000;

void Campaign(const char* name, FaultSite& site, Victim victim, int shortKills) {
  CampaignSettings settings = CampaignSettings::FromEnvironment(shortKills);
  SCOPED_TRACE("seed " + std::to_string(settings.seed));
  auto start = std::chrono::steady_clock::now();
  KillCampaign campaign(site, victim, settings);
  campaign.run(settings.kills);
  const CampaignFigures& f = campaign.figures();
  std::printf("[faults] %s: seed %u, %d kills planned, %d landed before the end, %d runs, %.0f s\n",
              name, settings.seed, f.kills, f.landed, f.runs,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(stdout);
  // A campaign in which every run ended before its kill would have checked nothing.
  if (!::testing::Test::HasFailure()) {
    EXPECT_GT(f.landed, 0) << "no kill landed before the end of its run";
  }
}

TEST(KilledRuns, GenerationKilledAtAnyMomentLosesNothing) {
  FaultSite site(kEntries);
  site.publishByFileCopy();
  Campaign("generate", site, Victim::Generate, 14);
}

TEST(KilledRuns, PublishingByFileCopyKilledAtAnyMomentLosesNothing) {
  FaultSite site(kEntries);
  site.publishByFileCopy();
  Campaign("publish by file copy", site, Victim::Publish, 12);
}

TEST(KilledRuns, PublishingByFtpKilledAtAnyMomentLosesNothing) {
  FaultSite site(kEntries);
  FtpTestServer server(fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py",
                       site.destination());
  site.publishByFtp(server.port());
  Campaign("publish by FTP", site, Victim::Publish, 12);
}

}  // namespace
}  // namespace lark::test
