#include "generator/run_threads.h"

#include <algorithm>

#include "base/cpu_count.h"

namespace lark {

namespace {
constexpr unsigned kMostEntryReaders = 8;
constexpr unsigned kMostTextThreads = 10;
constexpr unsigned kMostPageWorkers = 8;
}  // namespace

RunThreads::RunThreads(unsigned cpus) : cpus_(cpus > 0 ? cpus : CpusForThisProcess()) {}

unsigned RunThreads::entryReaders() const {
  return oneThread() ? 1 : std::min(cpus_, kMostEntryReaders);
}

unsigned RunThreads::textThreads() const {
  if (oneThread()) return 0;
  return std::clamp(cpus_ * 3 / 5, 2u, kMostTextThreads);
}

unsigned RunThreads::pageWorkers() const {
  if (oneThread()) return 0;
  const unsigned taken = 1 + textThreads();
  return cpus_ > taken ? std::min(cpus_ - taken, kMostPageWorkers) : 1u;
}

}  // namespace lark
