#include "generator/run_threads.h"

#include <algorithm>

#include "base/cpu_count.h"

namespace lark {

namespace {
constexpr unsigned kMostEntryReaders = 8;
constexpr unsigned kMostTextThreads = 10;
constexpr unsigned kMostPageWorkers = 8;
// Side tasks that may be under way at once: the lists, the categories' lists, the
// freezing of the page table, and the folder's listing if it is still going.
constexpr unsigned kSideTasks = 4;
}  // namespace

RunThreads::RunThreads(unsigned cpus)
    : cpus_(cpus > 0 ? cpus : CpusForThisProcess()), pool_(std::make_unique<WorkPool>(poolSize())) {}

RunThreads::~RunThreads() = default;

unsigned RunThreads::poolSize() const {
  if (oneThread()) return 0;
  // The entry readers (beside the folder's listing) are done with before the walk's
  // crews are gathered; the walk's crews and the side tasks are under way together.
  const unsigned reading = entryReaders() + 1;
  const unsigned walking = kSideTasks + textThreads() + pageWorkers() + 1;
  return std::max(reading, walking);
}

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
