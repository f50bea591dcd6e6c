// The threads of one generation run, sized once from the CPUs the run may use. Every
// part of the run that wants threads asks here, so that a run on one CPU is one thread
// doing everything in order: the reference the other sizes are held to.
#pragma once
#include <exception>
#include <functional>
#include <type_traits>
#include <future>
#include <utility>

namespace lark {

class RunThreads {
 public:
  // cpus 0: the CPUs this process may run on (base/cpu_count.h).
  explicit RunThreads(unsigned cpus = 0);

  unsigned cpus() const { return cpus_; }
  bool oneThread() const { return cpus_ <= 1; }

  // Connections that read the entries at once; below 2 the blog's own connection does.
  unsigned entryReaders() const;
  // Threads that unpack the texts and prepare the articles ahead of the walk. An article
  // costs its preparing thread about twice what it costs a page worker, so of the CPUs
  // beside the run's own these take three in five: at least two, at most ten; none on
  // one CPU.
  unsigned textThreads() const;
  // Threads that finish the pages (page pass, commands, checksum, write ahead): the CPUs
  // that neither the run's thread nor the text threads take, at least one, at most
  // eight; none on one CPU.
  unsigned pageWorkers() const;

  // Work beside the run's thread, for a result wanted later. On one CPU it is done here
  // and now, so that the reference does everything in the order the run asks for it.
  template <class T>
  std::future<T> side(std::function<T()> work) const {
    if (!oneThread()) return std::async(std::launch::async, std::move(work));
    std::promise<T> done;
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        done.set_value();
      } else {
        done.set_value(work());
      }
    } catch (...) {
      done.set_exception(std::current_exception());
    }
    return done.get_future();
  }

 private:
  unsigned cpus_;
};

}  // namespace lark
