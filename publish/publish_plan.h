// The plan of a publishing run: which files it sends and deletes, each with its reason,
// computed once from the page table before anything is touched. The walk on one
// connection and on many, Publish Preview, the deletion cap and Check Server's repair
// all act on this one piece of data, so that what a preview names is what the run does.
//
// Which rows a run takes: the rows in PageKey order that are not published (see
// store/page_table.h), up to `limit` of them; a name the destination cannot take safely
// is refused and uses up nothing. The run then takes them in this order: new files
// first, then changed ones, deletions last, each group in key order, so that a changed
// page never links to a file that is not there yet and a file goes only once nothing
// new points at it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/page_table.h"

namespace lark {

struct PlannedFile {
  enum class Action {
    Upload,  // send the output folder's file
    Delete,  // delete it at the destination (when there), then drop the row
  };
  enum class Reason {
    New,                // never published
    Changed,            // published in another version
    MissingOnServer,    // published, but the server does not have it
    OtherSizeOnServer,  // published, but the server's copy has another size
    NewDestination,     // the run goes to a place this blog has not published to
    Orphan,             // published, no longer generated
    NeverPublished,     // no longer generated and never published
  };
  PageRow row;
  Action action = Action::Upload;
  Reason reason = Reason::New;
  std::optional<std::uintmax_t> size;  // of a file to upload, when the folder was looked at
};

// What Check Server found in the target folder: name -> size (none when not told).
using ServerFiles = std::map<std::string, std::optional<std::uint64_t>>;

struct PlanRules {
  int limit = 0;
  // Names the destination cannot take safely, beyond IsSafeLeafName (FTP: control
  // characters). Empty: only IsSafeLeafName.
  std::function<bool(const std::string&)> acceptsName;
  // When given, the sizes of the files to upload are read from this folder.
  std::optional<std::filesystem::path> sizesFrom;
  // The destination holds nothing of this blog yet: every generated file is sent and no
  // file is deleted there; an orphan's row goes before the run, without a deletion.
  bool newDestination = false;
  // Check Server's view: published rows are compared with what the server holds.
  const ServerFiles* server = nullptr;
};

struct PublishPlan {
  std::vector<PlannedFile> items;   // in the order the run takes them
  std::vector<std::string> refused; // names no destination of this kind may take
  int skipped = 0;                  // left for a later run (limit, deletions held back)
  int uploads = 0;
  std::uintmax_t uploadBytes = 0;
  int missing = 0;                  // uploads whose file is not in the output folder
  int deletions = 0;                // files deleted at the destination (once published)
  int forgotten = 0;                // rows that go without a file that was published
  int publishedFiles = 0;           // rows that say published before the run
  // With Check Server's view: published rows compared, and those whose output file was
  // not there to measure.
  int compared = 0;
  std::vector<std::string> unmeasured;
  // Rows whose published version is forgotten before the first file changes, all in one
  // step: a run stopped in between must not leave a row claiming the version the
  // destination held before (see publish/page_walk.h).
  std::vector<PageRow> forgetFirst;
  // Rows dropped in that same step: orphans of a new destination, which never had them.
  std::vector<PageRow> dropFirst;

  bool newDestination = false;      // planned with PlanRules::newDestination

  int attempts() const { return static_cast<int>(items.size()); }
  // The deletion cap was answered No: the deletions stay for a later run.
  void holdDeletions();
  // The files of Check Server's findings: published rows the server lacks or holds in
  // another size.
  std::vector<PageRow> serverDifferences() const;
};

PublishPlan PlanPublish(const std::vector<PageRow>& rows, const PlanRules& rules);

}  // namespace lark
