// How many CPUs this process may really run on: the machine's count overstates it under
// taskset, in a container or on a CI runner limited to a share of the machine, and a
// run sized by it starts threads that only wait for one another.
#pragma once

#include <optional>
#include <string>

namespace lark {

// The CPUs of this process's affinity mask, lowered to its cgroup's CPU quota (rounded
// up: a quota of 1.5 CPUs still lets two threads run at once), at least 1.
unsigned CpusForThisProcess();

// A cgroup v2 "cpu.max" text ("max 100000", "150000 100000") as whole CPUs, rounded up;
// none when it sets no limit or cannot be read.
std::optional<unsigned> CpusOfQuota(const std::string& cpuMax);

}  // namespace lark
