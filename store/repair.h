// "Repair Blog": the rows of a damaged blog file copied into a fresh blog file of the
// current layout (table by table, see table_salvage.h), with a log of what could not
// be read. Indexes are never read: the fresh file builds its own, which also mends a
// damaged index.
#pragma once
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

// Repairs `damaged` into `repaired` (replaced when it exists). Shows
// "Repairing Blog File ", the percent done and "... complete" in the status window.
// Never changes `damaged`.
RepairReport RepairDatabase(const std::filesystem::path& damaged,
                            const std::filesystem::path& repaired, Status& status);

// Where a repair writes its copy first: the program folder, named like the program
// with the extension ".new".
std::filesystem::path RepairCopyPath(const std::filesystem::path& programFolder);

enum class RepairOutcome { Refused, Repaired, PartlyRepaired, Failed };

// The "Repair Blog" command on a blog file that is not open. Refuses a name whose
// extension is not ".zdb" (any case). When a repaired file was written, the chosen file
// becomes "<name>.old" (a former one is replaced) and the repaired file takes its name.
// `log` receives the repair log.
RepairOutcome RepairBlog(const std::filesystem::path& chosen,
                         const std::filesystem::path& programFolder, Prompt& prompt,
                         Status& status, std::string* log = nullptr);

}  // namespace lark
