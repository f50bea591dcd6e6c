#include "generator/page_pipeline.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "base/file_io.h"
#include "store/crc32.h"
#include "templates/expand.h"

namespace lark {

namespace {
constexpr std::size_t kBatchSize = 32;
// Each file written ahead and not yet named holds a descriptor until it is named: at
// most half of what the process may open, so that the rest of the program still can.
long MostUnnamedWaiting() {
  static const long most = [] {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512L;
    return static_cast<long>(std::min<rlim_t>(limit.rlim_cur / 2, 4096));
  }();
  return most;
}
}  // namespace

void FinishPageJob(PageJob& job) {
  try {
    if (job.templated) {
      const bool fits = FinishTemplatePage(job.text, job.page, *job.site, job.finished);
      job.text.clear();
      job.page = templatePageVars{};
      job.tooLarge = !fits;
      if (!fits) {
        job.leftovers.reset();
        return;
      }
    } else {
      job.finished = std::move(job.raw);
    }
    job.crc = CalculateCRC32String(job.finished);
    const bool mustWrite = !job.ahead.known || job.ahead.mustWrite(job.crc);
    if (job.ahead.allowed && mustWrite) {
      try {
        // Named later on the run's thread, as long as not too many files wait to be.
        if (UnnamedFile::Waiting() < MostUnnamedWaiting())
          job.written.unnamed = UnnamedFile::Write(job.ahead.target, job.finished);
        if (!job.written.unnamed) WriteFileAtomically(job.ahead.target, job.finished);
        job.written.written = true;
      } catch (...) {
        job.written.error = std::current_exception();
      }
    }
    // The memory goes back on the thread that took it, while it is warm.
    if (!mustWrite || job.written.written || job.written.error) {
      std::string().swap(job.finished);
      job.written.textDropped = true;
    }
    job.leftovers.reset();
  } catch (...) {
    job.failure = std::current_exception();
  }
}

void NameWrittenAhead(PageJob& job) {
  if (!job.written.unnamed) return;
  try {
    job.written.unnamed->name();
  } catch (...) {
    job.written.written = false;
    job.written.error = std::current_exception();
  }
  job.written.unnamed.reset();
}

PagePipeline::PagePipeline(WorkPool& pool, unsigned workers, Take take)
    : take_(std::move(take)), window_(std::max<std::size_t>(2, std::size_t{workers} * 3)) {
  if (workers == 0) return;
  crew_ = pool.gather(workers + 1, WorkPool::Ends::WhenStopped, [this](unsigned member, unsigned) {
    if (member == 0)
      name();
    else
      work();
  });
  // The first member names; without a page worker beside it every job is done here.
  if (crew_.members() > 1) workers_ = crew_.members() - 1;
}

PagePipeline::~PagePipeline() { stop(); }

void PagePipeline::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    todo_.clear();
    toName_.clear();
  }
  workReady_.notify_all();
  namesWanted_.notify_all();
  crew_.join();
  workers_ = 0;
  auto removeUnreached = [](const Batch& batch) {
    for (const auto& job : batch.jobs)
      // A file still without a name goes with its descriptor.
      if (job && !job->reached && job->written.written && !job->written.unnamed)
        ::unlink(job->ahead.target.c_str());
  };
  for (const auto& batch : order_) removeUnreached(*batch);
  if (filling_) removeUnreached(*filling_);
  spent_.clear();
  spentHere_.clear();
  order_.clear();
  filling_.reset();
  names_.clear();
}

void PagePipeline::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    workReady_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
    --idle_;
    if (stopping_) return;
    Batch* batch = todo_.front();
    todo_.pop_front();
    std::vector<std::unique_ptr<Batch>> spent;
    spent.swap(spent_);
    // Another worker is woken by this one rather than by the run's thread, whose time
    // counts more.
    if (!todo_.empty() && idle_ > 0) workReady_.notify_one();
    lock.unlock();
    spent.clear();
    bool unnamed = false;
    for (auto& job : batch->jobs) {
      FinishPageJob(*job);
      unnamed = unnamed || job->written.unnamed;
    }
    lock.lock();
    if (unnamed) {
      toName_.push_back(batch);
      namesWanted_.notify_one();
      continue;
    }
    batch->done.store(true, std::memory_order_release);
    if (waitingFor_ == batch) batchDone_.notify_one();
  }
}

void PagePipeline::name() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    namesWanted_.wait(lock, [this] { return stopping_ || !toName_.empty(); });
    if (stopping_) return;
    Batch* batch = toName_.front();
    toName_.pop_front();
    lock.unlock();
    for (auto& job : batch->jobs) NameWrittenAhead(*job);
    lock.lock();
    batch->done.store(true, std::memory_order_release);
    if (waitingFor_ == batch) batchDone_.notify_one();
  }
}

void PagePipeline::handOver(std::unique_ptr<PageJob> job) {
  if (stopping_) return;
  job->nameKey = NameKey(job->name);
  if (names_.count(job->nameKey) != 0) drain();
  ++names_[job->nameKey];
  if (!filling_) filling_ = std::make_unique<Batch>();
  filling_->jobs.push_back(std::move(job));
  if (filling_->jobs.size() >= kBatchSize) send();
  takeBack(false);
}

void PagePipeline::send() {
  if (!filling_ || filling_->jobs.empty()) return;
  if (workers_ == 0) {
    for (auto& job : filling_->jobs) {
      FinishPageJob(*job);
      NameWrittenAhead(*job);
    }
    filling_->done.store(true, std::memory_order_relaxed);
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& spent : spentHere_) spent_.push_back(std::move(spent));
    spentHere_.clear();
    if (workers_ != 0) todo_.push_back(filling_.get());
    order_.push_back(std::move(filling_));
    // A worker awake takes this batch and wakes another for the next.
    wake = idle_ == workers_ && workers_ != 0;
  }
  if (wake) workReady_.notify_one();
}

void PagePipeline::drain() {
  if (taking_ || stopping_) return;
  // The last jobs are finished here rather than waiting for a worker to wake for them.
  if (filling_ && !filling_->jobs.empty()) {
    for (auto& job : filling_->jobs) {
      FinishPageJob(*job);
      NameWrittenAhead(*job);
    }
    filling_->done.store(true, std::memory_order_relaxed);
    order_.push_back(std::move(filling_));
  }
  takeBack(true);
}

void PagePipeline::takeBack(bool all) {
  // A line logged while a job is being taken back does not take back the next one.
  if (taking_) return;
  taking_ = true;
  try {
    // The lock is taken only to wait: a page handed over usually finds nothing to take
    // back, and locking for each cost the run's thread more than the rest of it.
    while (!order_.empty()) {
      Batch* front = order_.front().get();
      if (!front->done.load(std::memory_order_acquire)) {
        if (!all && order_.size() <= window_) break;
        std::unique_lock<std::mutex> lock(mutex_);
        waitingFor_ = front;
        batchDone_.wait(lock, [&] { return stopping_ || front->done.load(std::memory_order_relaxed); });
        waitingFor_ = nullptr;
        if (stopping_) break;
      }
      // The batch stays in order_ until it is taken back whole, so that a stop on the
      // way still sees the jobs after the one that stopped it.
      Batch* batch = order_.front().get();
      while (batch->takenBack < batch->jobs.size()) {
        auto& job = batch->jobs[batch->takenBack++];
        if (auto key = names_.find(job->nameKey); key != names_.end() && --key->second == 0)
          names_.erase(key);
        take_(*job);
        // A text still held had to be written here; it goes back at once.
        if (!job->finished.empty()) std::string().swap(job->finished);
      }
      // What is left of its pages is let go on a worker: freeing what other threads
      // allocated costs the run's thread more than the rest of taking a page back.
      std::unique_ptr<Batch> spent = std::move(order_.front());
      order_.pop_front();
      if (workers_ != 0) spentHere_.push_back(std::move(spent));
    }
  } catch (...) {
    taking_ = false;
    throw;
  }
  taking_ = false;
}

}  // namespace lark

