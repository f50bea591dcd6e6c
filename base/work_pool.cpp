#include "base/work_pool.h"

namespace lark {

struct WorkPool::Crew::State {
  unsigned members = 0;
  bool stoppedKind = false;
  WorkPool* pool = nullptr;
  std::mutex mutex;
  std::condition_variable ended;
  unsigned running = 0;
  std::exception_ptr failure;
};

WorkPool::Crew& WorkPool::Crew::operator=(Crew&& other) noexcept {
  if (this != &other) {
    try {
      join();
    } catch (...) {
      // A failure nobody asked for goes with the crew.
    }
    state_ = std::move(other.state_);
  }
  return *this;
}

WorkPool::Crew::~Crew() {
  try {
    join();
  } catch (...) {
    // As above: join() is where a failure is asked for.
  }
}

unsigned WorkPool::Crew::members() const { return state_ ? state_->members : 0; }

void WorkPool::Crew::join() {
  if (!state_) return;
  std::shared_ptr<State> s = std::move(state_);
  std::exception_ptr failure;
  {
    std::unique_lock lock(s->mutex);
    s->ended.wait(lock, [&] { return s->running == 0; });
    failure = s->failure;
  }
  if (s->stoppedKind && s->members > 0) {
    std::lock_guard lock(s->pool->mutex_);
    s->pool->stopped_ -= s->members;
    s->pool->freed_.notify_all();
  }
  if (failure) std::rethrow_exception(failure);
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  posted_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool WorkPool::reserve(unsigned count, bool waitForBusy) {
  if (count == 0) return true;
  std::unique_lock lock(mutex_);
  if (!waitForBusy) {
    if (free_ < count) return false;
  } else {
    if (count + stopped_ > size()) return false;
    freed_.wait(lock, [&] { return free_ >= count || count + stopped_ > size(); });
    if (free_ < count) return false;
  }
  free_ -= count;
  try {
    startPromised();
  } catch (...) {
    // No thread to be had: the work is done where it was asked for. Every piece of work
    // promised before still has a thread of its own.
    free_ += count;
    return false;
  }
  return true;
}

void WorkPool::startPromised() {
  // Every piece of work promised a thread has one to itself, so that a crew's members
  // run at once (they may wait for one another).
  while (threads_.size() < capacity_ - free_) threads_.emplace_back([this] { serve(); });
}

void WorkPool::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  posted_.notify_one();
}

void WorkPool::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and every piece of work asked for has run
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    // Let go before the thread counts as free again: what it held may be large.
    work = nullptr;
    lock.lock();
    ++free_;
    freed_.notify_all();
  }
}

WorkPool::Crew WorkPool::gather(unsigned members, Ends ends,
                                std::function<void(unsigned, unsigned)> work) {
  Crew crew;
  if (members == 0 || !reserve(members, true)) return crew;
  auto s = std::make_shared<Crew::State>();
  s->members = members;
  s->pool = this;
  s->running = members;
  s->stoppedKind = ends == Ends::WhenStopped;
  if (s->stoppedKind) {
    std::lock_guard lock(mutex_);
    stopped_ += members;
  }
  auto shared = std::make_shared<std::function<void(unsigned, unsigned)>>(std::move(work));
  crew.state_ = s;
  for (unsigned m = 0; m < members; ++m)
    post([s, shared, m] {
      std::exception_ptr failure;
      try {
        (*shared)(m, s->members);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(s->mutex);
      if (failure && !s->failure) s->failure = failure;
      if (--s->running == 0) s->ended.notify_all();
    });
  return crew;
}

}  // namespace lark
