/*
 * Pins down where a worker pool runs its work and how results come back: a side task goes to a
 * free thread or else to its caller, a crew is had whole or not at all, and exceptions surface
 * from the future's get or the crew's join. Gate keeps a thread busy for as long as a test wants,
 * and Meeting lets nobody past until all have arrived, so the tests rest on blocking and not on
 * sleeps. The tasks capture locals by reference, so each test waits for its work before those
 * locals go.
 */
#include "base/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lark {
namespace {

// Lets its waiters go once count of them have arrived.
class Meeting {
 public:
  explicit Meeting(unsigned count) : count_(count) {}
  // The last to arrive finds the condition already true and does not block. The count never goes
  // down, so a Meeting serves one round and later arrivals pass straight through.
  void arrive() {
    std::unique_lock lock(m_);
    if (++arrived_ >= count_) all_.notify_all();
    all_.wait(lock, [&] { return arrived_ >= count_; });
  }

 private:
  std::mutex m_;
  std::condition_variable all_;
  unsigned count_;
  unsigned arrived_ = 0;
};

// Held until opened.
class Gate {
 public:
  // The flag stays set, so a pass() that comes after open() goes through at once, and the two may
  // happen in either order.
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock lock(m_);
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(WorkPool, WithoutThreadsEverySideTaskRunsOnItsCallerAtOnce) {
  WorkPool pool(0);
  std::vector<int> order;
  auto a = pool.side<int>([&] { order.push_back(1); return 1; });
  order.push_back(2);
  // With no threads this throws on the caller inside side(), yet it has to stay in the future
  // until get() asks for it.
  auto b = pool.side<void>([&] { order.push_back(3); throw std::runtime_error("side"); });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.get(), 1);
  EXPECT_THROW(b.get(), std::runtime_error);
  EXPECT_EQ(pool.gather(2, WorkPool::Ends::ByItself, [](unsigned, unsigned) { FAIL(); }).members(), 0u);
}

TEST(WorkPool, SideTasksRunOnThePoolAndPassTheirFailureOn) {
  WorkPool pool(2);
  const auto caller = std::this_thread::get_id();
  auto where = pool.side<std::thread::id>([] { return std::this_thread::get_id(); });
  EXPECT_NE(where.get(), caller);
  auto failed = pool.side<int>([]() -> int { throw std::runtime_error("side"); });
  EXPECT_THROW(failed.get(), std::runtime_error);
}

// The pool's one thread is stuck at the gate, which opens only after the second task's result is
// in. Were that task queued for the thread, its get() would never return.
TEST(WorkPool, ASideTaskWithoutAFreeThreadRunsOnItsCaller) {
  WorkPool pool(1);
  Gate gate;
  auto held = pool.side<void>([&] { gate.pass(); });
  const auto caller = std::this_thread::get_id();
  EXPECT_EQ(pool.side<std::thread::id>([] { return std::this_thread::get_id(); }).get(), caller);
  gate.open();
  // The gate is declared after the pool and so is destroyed before it. Waiting here makes sure the
  // task has left the gate by then.
  held.get();
}

TEST(WorkPool, ACrewsMembersRunAtOnceEachWithItsOwnNumber) {
  WorkPool pool(4);
  Meeting meeting(4);
  std::mutex m;
  std::multiset<unsigned> seen;
  WorkPool::Crew crew = pool.gather(4, WorkPool::Ends::ByItself, [&](unsigned member, unsigned members) {
    // Every member has to be running for any of them to get past this.
    meeting.arrive();
    std::lock_guard lock(m);
    // Packs both arguments into one number: members 0 to 3 of 4 give 4, 14, 24 and 34. A number
    // handed out twice or a wrong crew size changes the set.
    seen.insert(member * 10 + members);
  });
  EXPECT_EQ(crew.members(), 4u);
  crew.join();
  EXPECT_EQ(seen, (std::multiset<unsigned>{4, 14, 24, 34}));
}

TEST(WorkPool, ACrewIsHadWholeOrNotAtAllBesideCrewsThatWaitToBeStopped) {
  struct Case {
    unsigned pool, held, asked, expected;
  };
  // With 3 threads and 2 held, one is free: asking for 1 succeeds, asking for 2 gives an empty
  // crew and not a crew of one. Waiting would hang, as the holders are stopped only further down.
  // Four of 3 threads can never be had.
  const Case cases[] = {
      {3, 2, 1, 1}, {3, 2, 2, 0}, {3, 0, 3, 3}, {3, 0, 4, 0}, {0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pool << " threads, " << c.held << " held, " << c.asked
                                      << " asked");
    WorkPool pool(c.pool);
    std::atomic<bool> stop{false};
    WorkPool::Crew held = pool.gather(c.held, WorkPool::Ends::WhenStopped, [&](unsigned, unsigned) {
      while (!stop.load()) std::this_thread::yield();
    });
    std::atomic<unsigned> ran{0};
    WorkPool::Crew asked =
        pool.gather(c.asked, WorkPool::Ends::ByItself, [&](unsigned, unsigned) { ++ran; });
    EXPECT_EQ(asked.members(), c.expected);
    asked.join();
    EXPECT_EQ(ran.load(), c.expected);
    stop = true;
    held.join();
    // Once the held crew is joined its threads are there again.
    if (c.asked <= c.pool) EXPECT_EQ(pool.gather(c.asked, WorkPool::Ends::ByItself, [](unsigned, unsigned) {}).members(), c.asked);
  }
}

TEST(WorkPool, ACrewWaitsForThreadsBusyWithWorkThatEndsByItself) {
  WorkPool pool(2);
  Gate gate;
  auto busy = pool.side<void>([&] { gate.pass(); });
  // Opened from a thread outside the pool, because gather may block this one until the busy thread
  // is free.
  std::thread opener([&] { gate.open(); });
  std::atomic<unsigned> ran{0};
  WorkPool::Crew crew = pool.gather(2, WorkPool::Ends::ByItself, [&](unsigned, unsigned) { ++ran; });
  EXPECT_EQ(crew.members(), 2u);
  crew.join();
  EXPECT_EQ(ran.load(), 2u);
  opener.join();
  busy.get();
}

// However much work is asked for, no more of it runs beside the caller at once than the
// pool has threads; the rest runs on the caller.
TEST(WorkPool, NoMoreWorkRunsBesideTheCallerThanThePoolHasThreads) {
  WorkPool pool(3);
  const auto caller = std::this_thread::get_id();
  std::atomic<int> beside{0}, most{0}, onCaller{0};
  std::vector<std::future<void>> results;
  for (int i = 0; i < 40; ++i)
    results.push_back(pool.side<void>([&] {
      // Work that fell back to the caller is not beside it, so it is left out of the count.
      if (std::this_thread::get_id() == caller) {
        ++onCaller;
        return;
      }
      const int now = ++beside;
      // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
      // now is stored or another task has stored as much.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::yield();
      --beside;
    }));
  for (auto& r : results) r.get();
  EXPECT_LE(most.load(), 3);
  EXPECT_GE(most.load(), 1);
  EXPECT_EQ(beside.load(), 0);
}

TEST(WorkPool, JoiningACrewPassesOnWhatAMemberThrew) {
  WorkPool pool(3);
  WorkPool::Crew crew = pool.gather(3, WorkPool::Ends::ByItself, [](unsigned member, unsigned) {
    if (member == 1) throw std::runtime_error("member");
  });
  EXPECT_THROW(crew.join(), std::runtime_error);
  EXPECT_EQ(crew.members(), 0u);  // joined: nothing is left to wait for
}

TEST(WorkPool, EndingThePoolRunsEveryTaskAskedFor) {
  std::atomic<int> done{0};
  std::vector<std::future<void>> results;
  {
    WorkPool pool(2);
    for (int i = 0; i < 50; ++i) results.push_back(pool.side<void>([&] { ++done; }));
  }
  // Read before any future is waited for, so the 50 shows that the pool's destructor itself let
  // the queued tasks finish.
  EXPECT_EQ(done.load(), 50);
  for (auto& r : results) r.get();
}

}  // namespace
}  // namespace lark
