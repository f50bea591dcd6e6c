// The CPUs a run sizes its threads by: the affinity mask and the cgroup's quota, not
// the machine's count.
#include "base/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

namespace lark {
namespace {

TEST(CpuCount, QuotaTextsBecomeWholeCpusRoundedUp) {
  const struct {
    const char* text;
    std::optional<unsigned> cpus;
  } cases[] = {
      {"max 100000", std::nullopt},  {"100000 100000", 1u}, {"150000 100000", 2u},
      {"50000 100000", 1u},          {"400000 100000", 4u}, {"", std::nullopt},
      {"-1 100000", std::nullopt},   {"abc 100000", std::nullopt},
      {"200000 0", std::nullopt},    {"12x 100", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CpusOfQuota(c.text), c.cpus) << c.text;
}

TEST(CpuCount, FollowsTheAffinityMaskOfTheCaller) {
  // On a thread of its own, so that narrowing its mask changes no other test's.
  unsigned narrowed = 0, whole = 0;
  std::thread([&] {
    whole = CpusForThisProcess();
    cpu_set_t one;
    CPU_ZERO(&one);
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &now)) {
        CPU_SET(cpu, &one);
        break;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    narrowed = CpusForThisProcess();
  }).join();
  EXPECT_EQ(narrowed, 1u);
  EXPECT_GE(whole, 1u);
  EXPECT_LE(whole, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace lark
