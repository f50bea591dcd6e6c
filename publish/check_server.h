// "Check Server": compares the target folder on the blog's server with what the page
// table says was published there, and reports what differs. Nothing on the server is
// changed: files the blog did not make are someone else's and are only named.
//
// Page keys are flat names in the target folder, so that folder alone is listed.
// Compared are the rows whose file is published (PageCRCNew = PageCRCExisting, not 0):
// the file must be on the server with the size of the one in the output folder. Rows
// that wait for the next publishing run are counted, not compared; names of the page
// table (also rows waiting to be deleted) are never taken for foreign files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/job_context.h"
#include "store/blog_db.h"

namespace lark {

struct ServerCheckReport {
  bool listed = false;                 // the check reached the server's listing
  int compared = 0;                    // published rows looked for on the server
  int waiting = 0;                     // rows the next publishing run sends or deletes
  std::vector<std::string> missing;    // published, but not on the server
  std::vector<std::string> differing;  // on the server with another size
  std::vector<std::string> foreign;    // on the server, not made by this blog
  int repaired = 0;                    // rows marked as new afterwards

  bool differences() const { return !missing.empty() || !differing.empty(); }
};

// What to do with missing and differing files once they are found.
enum class ServerRepair { Never, Ask, Always };

// Logs on as publishing does, lists the target folder and writes the report to the
// log; with a repair, the missing and differing files are marked as new
// (PageCRCExisting 0), so that the next publishing run sends them.
ServerCheckReport CheckServer(BlogDb& blog, JobContext& job, ServerRepair repair);

}  // namespace lark
