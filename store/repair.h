// "Repair Blog": the rows of a damaged blog file copied into a fresh blog file of the
// current layout (table by table, see table_salvage.h), with a log of what could not
// be read. Indexes are never read: the fresh file builds its own, which also mends a
// damaged index.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "base/prompt.h"
#include "base/status.h"

namespace lark {

struct RepairReport {
  bool written = false;   // the repaired file is whole and passes SQLite's check
  bool complete = false;  // and nothing was lost
  std::string log;        // one line per finding, ending in a line break
};

// Repairs `damaged` into `repaired`, which must not exist or be empty. Shows
// "Repairing Blog File ", the percent done and "... complete" in the status window.
// Never changes `damaged`. A set `stop` ends the copy between two batches of rows with
// JobStopped(kRepairStopped); `repaired` is then left half-made for its owner to remove.
RepairReport RepairDatabase(const std::filesystem::path& damaged,
                            const std::filesystem::path& repaired, Status& status,
                            const std::atomic<bool>* stop = nullptr);

inline constexpr const char* kRepairStopped = "nothing was repaired; the blog file is as it was.";

enum class RepairOutcome { Refused, Repaired, PartlyRepaired, Failed };

// The "Repair Blog" command on a blog file that is not open. Refuses a name whose
// extension is not ".zdb" (any case), and, with LarkError, a blog that another command
// holds (blog_lock.h) or that is read-only.
//
// The repaired copy is written beside the blog (replacement_file.h), so neither the
// program folder nor another run is involved. When it was written, the file the blog's
// name leads to (links followed) is kept under the first free name of "<name>.old",
// "<name>.old2", "<name>.old3", ... (an earlier one is never deleted: it may be the only
// whole copy), and the repaired copy, with the blog's mode and owner, is renamed over
// it. The blog's name holds the damaged or the repaired file at every moment; a run
// killed on the way leaves the damaged file in place, and the next run starts afresh.
// `log` receives the repair log. A stop (JobStopped) leaves the blog file and its name
// as they were and removes the unfinished copy.
RepairOutcome RepairBlog(const std::filesystem::path& chosen, Prompt& prompt, Status& status,
                         std::string* log = nullptr, const std::atomic<bool>* stop = nullptr);


}  // namespace lark
