/*
 * Takes the smaller of two limits on how many threads can run at once: the scheduler's affinity
 * mask and the CPU quota of the process's cgroups. The quota side reads the cgroup paths from
 * /proc/self/cgroup, visits each level up to the root and passes its quota text through
 * CpusOfQuota. A file that cannot be opened gives an empty line, which reads as no limit, so
 * without any quota the mask alone decides.
 */
#include "base/cpu_count.h"

#include <sched.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace lark {

namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

unsigned AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  // Reached when the mask cannot be read, for instance when the kernel knows more CPUs than
  // cpu_set_t holds; hardware_concurrency may answer 0 for "unknown".
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

// The tightest quota on the way from this process's cgroup up to the root: a parent's
// limit binds its children as well. Both cgroup versions are read; a machine may mount
// the CPU controller under either.
std::optional<unsigned> QuotaCpus() {
  std::ifstream cgroups("/proc/self/cgroup");
  std::string line, unified, v1;
  bool haveUnified = false, haveV1 = false;
  while (std::getline(cgroups, line)) {
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    // The version 2 line looks like "0::/a/b", with no controllers named.
    if (controllers.empty()) {
      unified = path;
      haveUnified = true;
    }
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');)
      if (name == "cpu") {
        v1 = path;
        haveV1 = true;
      }
  }
  std::optional<unsigned> tightest;
  auto consider = [&](std::optional<unsigned> cpus) {
    if (cpus && (!tightest || *cpus < *tightest)) tightest = cpus;
  };
  auto walkUp = [](std::string at, const auto& visit) {
    for (;;) {
      // The root is passed as an empty string to avoid a double slash: "/a/b" gives "/a/b", "/a",
      // "".
      visit(at == "/" ? std::string() : at);
      if (at.empty() || at == "/") return;
      const auto slash = at.find_last_of('/');
      at = slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
    }
  };
  if (haveUnified)
    walkUp(unified, [&](const std::string& at) {
      consider(CpusOfQuota(FirstLine("/sys/fs/cgroup" + at + "/cpu.max")));
    });
  if (haveV1)
    for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"})
      walkUp(v1, [&](const std::string& at) {
        const std::string dir = mount + at;
        // Version 1 keeps quota and period in two files; joined, they read like "cpu.max". Its "no
        // limit" is a quota of -1, which CpusOfQuota turns into none.
        consider(CpusOfQuota(FirstLine(dir + "/cpu.cfs_quota_us") + " " +
                             FirstLine(dir + "/cpu.cfs_period_us")));
      });
  return tightest;
}

}  // namespace

std::optional<unsigned> CpusOfQuota(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return std::nullopt;
  long long q = 0;
  try {
    std::size_t used = 0;
    q = std::stoll(quota, &used);
    if (used != quota.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (q <= 0) return std::nullopt;
  // 150000 over 100000 gives 249999 / 100000 = 2.
  const long long cpus = (q + period - 1) / period;
  return static_cast<unsigned>(cpus);
}

unsigned CpusForThisProcess() {
  unsigned cpus = AffinityCpus();
  if (auto quota = QuotaCpus(); quota && *quota < cpus) cpus = *quota;
  return cpus > 0 ? cpus : 1;
}

}  // namespace lark
