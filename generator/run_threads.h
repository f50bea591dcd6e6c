// The run engine: every thread of one generation run, sized once from the CPUs the run
// may use, as one pool (base/work_pool.h). Every part of the run that
// wants work done beside the run's thread asks here, so that a run on one CPU is one
// thread doing everything in order: the reference the other sizes are held to.
//
// NOTES ON THE DESIGN OF A RUN'S THREADS
//
// The run's thread (the caller of GeneratePages) goes through the phases of
// generator/html_gen.cpp in order. The pool gives each piece of work a thread of its own,
// started for it and ended with it, never more at once than it was sized for, and waits
// for them all when the run ends; nothing else in a run starts a thread. The pool's
// threads do work of these kinds, each either a crew (WorkPool::gather: several threads
// at once, for as long as the work lasts) or a side task (WorkPool::side: one piece of
// work for a result wanted later):
//
//   entry readers   crew, ends by itself. store/entries.cpp EntriesReading: read-only
//                   connections of their own read ranges of tblBlog and put them in the
//                   display order. They read only the blog file and write only the
//                   reading's own state.
//   folder listing  side. PageTracker::listFolderAhead: lists the output folder once.
//   lists           side (and a side of its own for the categories' lists). They read
//                   the entries, the categories and the options; they write the site
//                   record's lists and the SiteLists object, and log nothing.
//   freeze          side. Copies the page table's keys for the read-ahead to look in.
//   read-ahead      crew, ends when stopped. generator/texts_ahead.h: unpacks the
//                   entries' texts ahead of the walk and makes their article pages
//                   (MakeArticlePage, generator/entry_pages.h, from the run's read-only
//                   EntryPageInputs). It reads the entries but their texts, the package,
//                   the plan, the categories, the frozen table and those fields of the
//                   site record that no page changes.
//   page workers    crew, ends when stopped. generator/page_pipeline.h: the page pass,
//                   the commands, the checksum of each page handed over, and the file of
//                   a page new to the folder written ahead, without a name.
//   namer           the same crew's first member: names the files written ahead, a
//                   batch at a time, before the batch counts as done.
//   ordered hand-back  on the run's thread: PagePipeline::takeBack hands each finished
//                   page to the tracker in the order it was handed over, and the run's
//                   own log lines wait for it (InTurnLog, in the same header).
//   letting go      side. Frees the entries and their texts at the end of the run.
//
// Invariants:
//
//   1. What the person and the blog file see (log lines, progress, page rows, the counts)
//      happens on the run's thread, in the order of a run on one thread: pages are taken
//      back in the order they were handed over (PagePipeline::takeBack), and a line of
//      the run's own waits until every page before it is taken back (InTurnLog).
//   2. The run's inputs (options, plan, package, entries, categories, site record) are
//      fixed by the phase "gather the run's inputs". After it only the lists write the
//      site record's lists, and they are done before the first page is made; the index
//      pages set their own list aside for the time of their page, a list that the
//      read-ahead never reads.
//   3. A file is written ahead only for a name that is a plain file name, new to the
//      folder, once this run has marked the blog file unfinished and while no mark of an
//      earlier run is being checked (PageTracker::writeAheadFor). A file already in the
//      folder is replaced only when its page is taken back.
//   4. A row is saved only for a file that is whole and named: a batch is done only once
//      the namer has named its files (PagePipeline::name), and take-back waits for done.
//   5. Two versions of one file are never under way at once: handing over a name still
//      under way first takes back everything before it (PagePipeline::handOver).
//   6. Work ends before anything it reads: a crew is joined by the object that gathered
//      it (TextsAhead, PagePipeline, EntriesReading), and those are declared after what
//      they read in GenerationRun; side tasks are waited for in the phase that asked for
//      them; the pool itself (the first member of GenerationRun) goes last.
//   7. A phase ends with its pages taken back, so that the page that stops a run stops
//      it in the same phase on any number of threads.
//   8. With one CPU (oneThread()) the pool has no thread: every side task runs where it
//      is asked for, every crew has no member and its gatherer does the work itself, in
//      order: the pages are finished as they are handed over, the texts unpacked as the
//      walk reaches them, the folder listed when first asked about, and the blog's own
//      connection reads the entries.
//   9. The pool is sized (poolSize) for the most work under way at once, so a crew never
//      waits for a crew that ends when stopped; a crew that cannot be had whole has no
//      member (and its work is done as on one CPU), a side task without a free thread
//      runs where it is asked for. Either way the run makes the same files.
//
// States of a run and the function performing each transition:
//
//   reading   -> gathered   the phases up to "gather the run's inputs"; the entry readers
//                           are waited for in "load the template package" (reading.wait)
//   gathered  -> walking    "make the lists and extract the package's files": lists and
//                           freeze joined, the page workers gathered (startPipeline), the
//                           read-ahead gathered (startTextsAhead)
//   walking   -> walked     the page phases; "home page, feeds and recent entries page"
//                           takes every page back and joins the page workers (stopPipeline)
//   walked    -> ended      pictures, extra files, orphans, PageTracker::FinishRun
//   any       -> stopped    an exception out of a phase: GenerationRun::run joins the
//                           read-ahead, then the pipeline (PagePipeline::stop lets the pages
//                           not taken back go, and removes the files written ahead for
//                           them, or never names them), then lets the tracker save the
//                           rows it reached; the log says the run did not finish.
//
// A stop asked for by the person (JobContext::cancel) is seen when a page is handed over
// or taken back; the pages taken back before it are the run's, whatever the thread count.
#pragma once
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "base/work_pool.h"

namespace lark {

class RunThreads {
 public:
  // cpus 0: the CPUs this process may run on (base/cpu_count.h). The pool is sized here
  // (poolSize).
  explicit RunThreads(unsigned cpus = 0);
  ~RunThreads();
  RunThreads(const RunThreads&) = delete;
  RunThreads& operator=(const RunThreads&) = delete;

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

  // The run's threads, for a crew.
  WorkPool& pool() const { return *pool_; }

  // Work beside the run's thread, for a result wanted later. On one CPU it is done here
  // and now, so that the reference does everything in the order the run asks for it.
  template <class T>
  std::future<T> side(std::function<T()> work) const {
    return pool_->side<T>(std::move(work));
  }

 private:
  unsigned poolSize() const;
  unsigned cpus_;
  std::unique_ptr<WorkPool> pool_;
};

}  // namespace lark
