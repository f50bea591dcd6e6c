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
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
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
  return true;
}

bool WorkPool::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  try {
    threads_.emplace_back([this, w = std::move(work)]() mutable {
      w();
      // Let go before the thread counts as free again: what it held may be large.
      w = nullptr;
      std::lock_guard lock(mutex_);
      ++free_;
      freed_.notify_all();
    });
  } catch (...) {
    ++free_;  // no thread to be had: its place is free again
    freed_.notify_all();
    return false;
  }
  return true;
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
  unsigned started = 0;
  for (unsigned m = 0; m < members; ++m) {
    const bool posted = post([s, shared, m, members] {
      std::exception_ptr failure;
      try {
        (*shared)(m, members);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(s->mutex);
      if (failure && !s->failure) s->failure = failure;
      if (--s->running == 0) s->ended.notify_all();
    });
    if (!posted) break;
    ++started;
  }
  if (started < members) {
    // No more threads to be had: the crew is the members that started (the gatherer
    // sees how many), and the places of the others are free again.
    const unsigned missing = members - started;
    {
      std::lock_guard lock(mutex_);
      free_ += missing - 1;  // post gave back the place of the one that failed
      if (s->stoppedKind) stopped_ -= missing;
      freed_.notify_all();
    }
    std::lock_guard lock(s->mutex);
    s->members = started;
    s->running -= missing;
    if (s->running == 0) s->ended.notify_all();
  }
  return crew;
}

}  // namespace lark
