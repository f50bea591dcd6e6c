// "Generate Pages": turns the open blog into a static web site in its output folder.
//
// The run, in order, each step a phase of GeneratePages timed into its result: read the
// page table (the generated marks cleared); create the output folder; load the template
// package; gather the run's inputs (the options with their fallbacks, the page plan,
// the site record, the entries, the categories), read-only from then on; make the lists
// and extract the package's files; write the index pages; walk the entries oldest first
// for the archive pages and the pages of single entries; newest first for the home page,
// the feeds and the recent entries page; copy pictures and extra files; remove orphans;
// report. Every file goes through the page tracker, which writes only what the folder
// does not already hold.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/job_context.h"
#include "generator/page_plan.h"
#include "generator/page_tracking.h"
#include "store/blog_db.h"

namespace lark {

// What a run tells its caller; the publish log has said the same in words.
struct GenerationResult {
  // False when the output folder could not be created ("Cannot create " + folder was
  // shown and nothing was written).
  bool reachedEnd = false;
  // Set as soon as the run has fixed the folder, the prefix and the extension, so that a
  // run that stopped on an error later still tells where its pages are.
  std::optional<SiteLocation> site;
  PageCounts counts;  // those of the summary lines; complete only for a run that ended
  // The run's steps in the order they ran, each with its time, as far as the run came.
  struct PhaseTime {
    std::string name;
    double seconds = 0;
  };
  std::vector<PhaseTime> phases;
  // The step that stopped the run; empty for a run that ended (or could not begin).
  std::string stoppedIn;
};

// A run that stopped on the way. The message is that of the cause, which is nested
// (std::rethrow_if_nested); reached() is what the run had fixed before it stopped.
class GenerationStopped : public LarkError {
 public:
  GenerationStopped(const std::string& message, GenerationResult reached)
      : LarkError(message), reached_(std::move(reached)) {}
  const GenerationResult& reached() const { return reached_; }

 private:
  GenerationResult reached_;
};

// How a run is carried out; none of it changes what the run makes.
struct GenerationSettings {
  // The CPUs the run may keep busy; 0: those this process may run on (its affinity mask
  // and its cgroup's CPU quota). With 1 every step runs on the caller's thread, in order,
  // and the files, the rows and the log are those of any other count.
  unsigned threads = 0;
};

// Runs the whole generation on the open blog, in the program folder it was opened with.
// The run works on the blog's options with the fallbacks and the cleaned prefix in
// place (EffectiveOptions); the blog's own options are left as they are.
//
// A page that cannot be written, or that would grow too large, is a red line and the run
// goes on. When the run stops on the way (the output medium is full or read-only, the
// job is cancelled, the blog file fails, memory runs out) GenerationStopped is thrown
// after the red lines that say the run did not finish; the rows of the files written
// stay saved and every other row stays as it was, so only a run that reached its end
// makes orphans.
// job.progress, when given, hears of every file reached and, after a run that reached its
// end, of GenerationSummaryLine.
GenerationResult GeneratePages(BlogDb& blog, JobContext& job,
                               const GenerationSettings& settings = {});

// "Generated 12 pages and 3 files in 0.4 s": pages and feeds added or changed, then
// pictures and other files added or changed, and the run's time.
std::string GenerationSummaryLine(const PageCounts& counts, double seconds);

}  // namespace lark
