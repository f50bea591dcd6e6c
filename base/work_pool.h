// The threads of one job, at most a fixed number at once, that every part of the job asks
// for its work beside the caller's thread. Each piece of work gets a thread of its own,
// started for it and ended with it: threads kept for later work held on to the memory the
// allocator had given them (at 100,000 articles on two CPUs a third more at the peak of a
// generation run than threads that end with their work). With no threads every piece of
// work runs on its caller, at the moment it is asked for: that is the reference a job
// with threads is held to.
#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace lark {

class WorkPool {
 public:
  // How a crew's work ends: by itself (it has a fixed amount to do), or only once its
  // gatherer tells it to stop (it waits for work the gatherer hands over).
  enum class Ends { ByItself, WhenStopped };

  // A set of the pool's threads running one piece of work each, all at the same time.
  class Crew {
   public:
    Crew() = default;
    Crew(Crew&&) noexcept = default;
    Crew& operator=(Crew&& other) noexcept;
    ~Crew();  // joins
    // 0: the pool gave no threads and the work never ran; the gatherer does it itself.
    unsigned members() const;
    // Waits until every member's work has returned; rethrows the first thing one threw.
    void join();

   private:
    friend class WorkPool;
    struct State;
    std::shared_ptr<State> state_;
  };

  // At most threads threads at once; 0: no thread is ever started.
  explicit WorkPool(unsigned threads) : capacity_(threads), free_(threads) {}
  // Waits for every piece of work asked for.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned size() const { return capacity_; }

  // members threads, each running work(member, members) at once, so that members may wait
  // for one another. All or none: when the pool cannot spare that many beside the crews
  // that end only when stopped, the crew has no member. Threads busy with work that ends
  // by itself are waited for. Should the system refuse a thread on the way, the crew is
  // the members already started (members() tells; those started must not wait for the
  // others then).
  Crew gather(unsigned members, Ends ends, std::function<void(unsigned member, unsigned members)> work);

  // One piece of work for a result wanted later: on a free thread, or here and now when
  // none is free (or the pool has none), which is how the reference does it.
  template <class T>
  std::future<T> side(std::function<T()> work) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    if (!reserve(1, false) || !post([task] { (*task)(); })) (*task)();
    return result;
  }

 private:
  // Takes count places off the free ones; waitForBusy waits while busy work that ends by
  // itself may yet free enough of them.
  bool reserve(unsigned count, bool waitForBusy);
  // Starts a thread for work on a place reserve() took; false (the place free again) when
  // the system refuses one.
  bool post(std::function<void()> work);

  std::mutex mutex_;
  std::condition_variable freed_;
  const unsigned capacity_;
  unsigned free_;         // places neither busy nor promised to work
  unsigned stopped_ = 0;  // threads held by crews that end only when stopped
  // Every thread started, joined when the pool ends (a run starts a few dozen).
  std::vector<std::thread> threads_;  // last: they use everything above
};

}  // namespace lark
