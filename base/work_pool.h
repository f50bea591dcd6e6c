// A fixed number of threads, ended together, that every part of one job asks for its work
// beside the caller's thread. A thread is started when work first needs it and then serves
// every later piece of work: a job whose steps come one after another starts only as many
// threads as are ever busy at once, and the memory one step let go of is taken again by
// the next on the same threads (an allocator keeps what a thread frees for that thread's
// arena). With no threads every piece of work
// runs on its caller, at the moment it is asked for: that is the reference a job with
// threads is held to.
#pragma once
#include <condition_variable>
#include <deque>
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

  // At most threads threads; 0: no thread is ever started.
  explicit WorkPool(unsigned threads) : capacity_(threads), free_(threads) {}
  // Every piece of work asked for runs to its end first.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned size() const { return capacity_; }

  // members threads, each running work(member, members) at once, so that members may wait
  // for one another. All or none: when the pool cannot spare that many beside the crews
  // that end only when stopped, the crew has no member. Threads busy with work that ends
  // by itself are waited for.
  Crew gather(unsigned members, Ends ends, std::function<void(unsigned member, unsigned members)> work);

  // One piece of work for a result wanted later: on a free thread, or here and now when
  // none is free (or the pool has none), which is how the reference does it.
  template <class T>
  std::future<T> side(std::function<T()> work) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    if (!reserve(1, false)) {
      (*task)();
      return result;
    }
    post([task] { (*task)(); });
    return result;
  }

 private:
  // Takes count threads off the free ones, starting those not yet started; waitForBusy
  // waits while busy work that ends by itself may yet free enough of them.
  bool reserve(unsigned count, bool waitForBusy);
  // Under the lock: as many threads started as are promised to work.
  void startPromised();
  void post(std::function<void()> work);
  void serve();

  std::mutex mutex_;
  std::condition_variable posted_, freed_;
  std::deque<std::function<void()>> queue_;
  const unsigned capacity_;
  unsigned free_;         // threads (started or not) neither busy nor promised to posted work
  unsigned stopped_ = 0;  // threads held by crews that end only when stopped
  bool ending_ = false;
  std::vector<std::thread> threads_;  // last: they use everything above
};

}  // namespace lark
