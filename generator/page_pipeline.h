// Pages finished on worker threads and handed back to the run in the order it made them.
//
// The run's thread makes each page's text (the entry passes) and hands it over; a worker
// does the page pass, the commands and the checksum, and, where the page tracker allows
// it (see PageTracker::WriteAhead), writes the file. The run's thread then takes the pages
// back strictly in the order they were handed over and does everything the person or the
// blog file sees: the log lines, the progress, the rows. So the log, the files and the rows
// are those of a run on one thread; only the time differs.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "base/work_pool.h"
#include "generator/page_sink.h"
#include "generator/page_tracking.h"
#include "templates/template_vars.h"

namespace lark {

// What a page was made from, handed over with it so that a worker lets it go.
struct PageLeftovers {
  virtual ~PageLeftovers() = default;
};

struct PageJob {
  std::string name;
  std::size_t nameKey = 0;  // the pipeline's
  // A template page still to get its page pass and commands, or finished bytes.
  bool templated = false;
  PageText text;
  templatePageVars page;
  const templateGlobalVars* site = nullptr;  // lives until the job is taken back
  std::string raw;
  PageTracker::WriteAhead ahead;
  // What the page was made from, let go on the worker (a thread that is not the run's).
  std::unique_ptr<PageLeftovers> leftovers;

  // Filled in by the worker.
  std::string finished;
  bool tooLarge = false;
  int32_t crc = 0;
  PageTracker::WrittenAhead written;
  std::exception_ptr failure;  // anything else that went wrong (memory): the run stops

  // Set by the run once the page has reached the tracker (its row stands for its file).
  bool reached = false;
};

class PagePipeline {
 public:
  // take runs on the thread that hands the jobs over, in their order. The workers and
  // the namer are a crew of pool's threads; workers 0 (or a pool that cannot spare them)
  // does every job on that thread.
  using Take = std::function<void(PageJob&)>;
  PagePipeline(WorkPool& pool, unsigned workers, Take take);
  // Lets the jobs not taken back go unseen; waits for the workers.
  ~PagePipeline();
  PagePipeline(const PagePipeline&) = delete;
  PagePipeline& operator=(const PagePipeline&) = delete;

  // Hands a job over; may take earlier jobs back first (and throw what take throws).
  // A job whose name is still under way waits until the earlier one has been taken back,
  // so that two versions of one file are written in their order.
  void handOver(std::unique_ptr<PageJob> job);
  // Takes back every job handed over.
  void drain();
  // Lets every job not taken back go (after a run stopped); waits for the workers. A
  // file written ahead for a page the run never reached is removed: it was new, no row
  // claims it, and the folder is left as a run on one thread would have left it.
  void stop();
  bool underWay(const std::string& name) const { return names_.count(NameKey(name)) != 0; }

 private:
  // Jobs go to the workers in batches: waking a thread costs more than finishing a page.
  struct Batch {
    std::vector<std::unique_ptr<PageJob>> jobs;
    // Set under the lock; read without it by the run's thread, which takes a batch back
    // as soon as it sees it done and only locks to wait.
    std::atomic<bool> done{false};
    std::size_t takenBack = 0;  // the run's thread: jobs handed to take, in order
  };
  void work();
  void name();
  void send();
  void takeBack(bool all);

  Take take_;
  std::size_t window_;  // batches under way before the run's thread waits
  std::mutex mutex_;
  std::condition_variable workReady_, batchDone_, namesWanted_;
  // Finished by a worker, with files written ahead still to be named by namer_: one
  // thread names every new file, as several naming at once spin on the folder's lock.
  std::deque<Batch*> toName_;
  std::unique_ptr<Batch> filling_;            // the run's thread only
  std::deque<std::unique_ptr<Batch>> order_;  // sent, not yet taken back (the run's thread)
  std::deque<Batch*> todo_;                   // not yet begun by a worker
  // Taken back, to be let go by the next worker that takes a batch: gathered by the run's
  // thread in spentHere_ and passed on with the next batch sent.
  std::vector<std::unique_ptr<Batch>> spent_;
  std::vector<std::unique_ptr<Batch>> spentHere_;
  // The jobs not taken back, by their name's hash (the run's thread). Two names of one
  // hash only cost a wait that was not needed.
  static std::size_t NameKey(const std::string& name) { return std::hash<std::string>{}(name); }
  std::unordered_map<std::size_t, std::uint32_t> names_;
  std::size_t idle_ = 0;                      // workers waiting for a batch
  const Batch* waitingFor_ = nullptr;         // the batch the run's thread waits for
  bool stopping_ = false;
  bool taking_ = false;
  std::size_t workers_ = 0;  // page workers of the crew, beside its namer
  WorkPool::Crew crew_;      // last: its members use everything above
};

// The run's own lines wait until every page handed over before them has been taken back
// and logged, so that the log reads as that of a run on one thread.
class InTurnLog final : public Log {
 public:
  explicit InTurnLog(Log& log) : log_(log) {}
  void line(LogColor color, const std::string& text) override {
    if (pipeline_) pipeline_->drain();
    log_.line(color, text);
  }
  void clear() override { log_.clear(); }
  // nullptr: the lines go straight through.
  void follow(PagePipeline* pipeline) { pipeline_ = pipeline; }

 private:
  Log& log_;
  PagePipeline* pipeline_ = nullptr;
};

// The worker's part of a job, also used when there are no workers. A file written ahead
// is left without a name for NameWrittenAhead.
void FinishPageJob(PageJob& job);
// Gives a file FinishPageJob wrote ahead its name; a failure is the job's write error.
void NameWrittenAhead(PageJob& job);

}  // namespace lark
