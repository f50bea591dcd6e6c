#include "store/repair.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/job_stopped.h"
#include "base/text.h"
#include "store/blog_lock.h"
#include "store/blog_schema.h"
#include "store/entry_sources.h"
#include "store/entry_versions.h"
#include "store/option_defs.h"
#include "store/replacement_file.h"
#include "store/step_transaction.h"
#include "store/table_salvage.h"
#include "store/option_row.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRepairing = "Repairing Blog File ";

std::set<std::string> ReadTableNames(SQLite::Database& db) {
  std::set<std::string> names;
  SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  while (q.executeStep()) names.insert(q.getColumn(0).getString());
  return names;
}

// What SQLite's own check says of the damaged file, as far as it can tell.
void LogOwnCheck(SQLite::Database& src, std::string& log) {
  try {
    SQLite::Statement check(src, "PRAGMA integrity_check(20)");
    while (check.executeStep()) {
      const std::string line = check.getColumn(0).getString();
      if (line != "ok") log += "Check of the damaged file: " + line + "\n";
    }
  } catch (const SQLite::Exception& e) {
    log += std::string("Check of the damaged file: ") + e.what() + "\n";
  }
}

void WriteVersionRow(SQLite::Database& dst) {
  ReplaceOptionRow(dst, kVersionRowKey, "Internal File Version",
                   {.value = std::to_string(kCurrentFileVersion), .integer = kCurrentFileVersion});
}

// Opens the finished file afresh, so it must be committed and closed by then. The first row of the
// result is "ok" or the first problem found.
void CheckRepaired(const fs::path& repaired) {
  SQLite::Database db(repaired.string(), SQLite::OPEN_READONLY);
  const std::string verdict = db.execAndGet("PRAGMA integrity_check").getString();
  if (verdict != "ok") throw LarkError("the repaired file fails its check: " + verdict);
}

// Returns whether nothing was lost; throws when no repaired file can be made.
bool CopyReadableRows(const fs::path& damaged, const fs::path& repaired, Status& status,
                      std::string& log, const std::atomic<bool>* stop) {
  // The copy is abandoned whole: its file is removed by its owner, the blog untouched.
  const auto stopIfAsked = [stop] { StopIfAsked(stop, kRepairStopped); };
  SQLite::Database src(damaged.string(), SQLite::OPEN_READONLY);
  // Makes SQLite read a file that is shorter than its header says (it refuses one
  // otherwise) and pass over schema rows it cannot parse. The connection only reads.
  src.exec("PRAGMA writable_schema = ON");
  std::set<std::string> present;
  try {
    present = ReadTableNames(src);
  } catch (const SQLite::Exception& e) {
    throw LarkError(std::string("the file's list of tables cannot be read (") + e.what() + ")");
  }
  if (!present.count("tblBlog") && !present.count("tblOptions"))
    throw LarkError("the file holds no blog tables");
  LogOwnCheck(src, log);

  SQLite::Database dst(repaired.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  StepTransaction tx(dst);
  std::vector<const TableDef*> defs = AllTableDefs();
  // The history is made by the first save that keeps a version; a blog without one
  // stays without.
  if (present.count(VersionsTableDef().name)) defs.push_back(&VersionsTableDef());
  for (const TableDef* def : defs) CreateTable(dst, *def);

  bool whole = true;
  int percentShown = -1;
  for (size_t t = 0; t < defs.size(); ++t) {
    stopIfAsked();
    const TableDef& def = *defs[t];
    if (!present.count(def.name)) {
      // Files of older layouts lack some tables; the blog and option tables never.
      const bool essential = def.name == "tblBlog" || def.name == "tblOptions";
      whole &= !essential;
      log += def.name + ": not in the damaged file; created empty.\n";
      continue;
    }
    std::vector<std::string> columns;
    try {
      const std::vector<std::string> have = TableColumns(src, def.name);
      for (const FieldDef& f : def.fields)
        if (f.type != FieldType::AutoInc && std::find(have.begin(), have.end(), f.name) != have.end())
          columns.push_back(f.name);
    } catch (const std::exception& e) {
      whole = false;
      log += def.name + ": its fields cannot be read (" + e.what() + "); every row is lost.\n";
      continue;
    }
    whole &= SalvageTable(src, dst, def, columns, log, [&](double share) {
      stopIfAsked();
      const int percent = static_cast<int>((static_cast<double>(t) + share) * 100.0 / static_cast<double>(defs.size()));
      if (percent == percentShown) return;
      percentShown = percent;
      status.message(kRepairing + std::to_string(percent) + "%");
    });
  }
  // The identifiers of imported entries: without them the next import of the same
  // source would bring its entries in a second time.
  if (present.count("tblEntrySource")) {
    EnsureEntrySourceTable(dst);
    static const TableDef kSources{"tblEntrySource", {{"BlogKey", FieldType::Integer}, {"SourceId", FieldType::String}}, {}};
    whole &= SalvageTable(src, dst, kSources, {"SourceId"}, log, [](double) {});
  }
  stopIfAsked();
  WriteVersionRow(dst);
  tx.commit();
  return whole;
}

}  // namespace

RepairReport RepairDatabase(const fs::path& damaged, const fs::path& repaired, Status& status,
                            const std::atomic<bool>* stop) {
  status.show("");
  status.message(kRepairing);
  RepairReport report;
  report.log = "Repair of " + damaged.string() + "\n";
  try {
    const bool whole = CopyReadableRows(damaged, repaired, status, report.log, stop);
    CheckRepaired(repaired);
    report.written = true;
    report.complete = whole;
  } catch (const JobStopped&) {
    status.close();
    throw;
  } catch (const std::exception& e) {
    report.log += std::string("The repair stopped: ") + e.what() + "\n";
  }
  status.message(std::string(kRepairing) + "complete");
  status.close();
  return report;
}

namespace {

fs::path OldName(const fs::path& blogFile, int number) {
  fs::path old = blogFile;
  old.replace_extension(number == 1 ? std::string(".old") : ".old" + std::to_string(number));
  return old;
}

// The damaged file under its ".old" name as well as its own: a second name for the
// same file, made in one step that fails rather than replace anything.
fs::path KeepDamagedFile(const fs::path& blogFile) {
  for (int n = 1; n < 10000; ++n) {
    const fs::path old = OldName(blogFile, n);
    if (::link(blogFile.c_str(), old.c_str()) == 0) return old;
    if (errno == EEXIST) continue;
    // A file system without hard links gets a copy, written exclusively.
    std::error_code ec;
    if (fs::exists(old, ec)) continue;
    fs::copy_file(blogFile, old, fs::copy_options::none, ec);
    if (ec) throw LarkError("Cannot keep " + blogFile.string() + " as " + old.string() + ": " + ec.message());
    return old;
  }
  throw LarkError("Cannot keep " + blogFile.string() + ": every name up to " + OldName(blogFile, 9999).string() + " is taken");
}

}  // namespace

RepairOutcome RepairBlog(const fs::path& chosen, Prompt& prompt, Status& status, std::string* log,
                         const std::atomic<bool>* stop) {
  if (AsciiLower(chosen.extension().string()) != ".zdb") {
    prompt.message("File selected is not a version 2 Larkpage file.");
    return RepairOutcome::Refused;
  }
  BlogLock lock(chosen);
  const fs::path& target = lock.target();
  RefuseReadOnlyBlog(target);
  RemoveLeftoverReplacements(target);
  ReplacementFile copy(target, "repair");
  RepairReport report = RepairDatabase(target, copy.path(), status, stop);
  if (log) *log = report.log;
  const std::string problems = "Some problems could not be repaired. See repair log:" + report.log;
  if (!report.written) {
    prompt.information(problems);
    return RepairOutcome::Failed;
  }
  KeepDamagedFile(target);
  copy.replace(target, target);
  if (report.complete) {
    prompt.information("All data repaired successfully.");
    return RepairOutcome::Repaired;
  }
  prompt.information(problems);
  return RepairOutcome::PartlyRepaired;
}

}  // namespace lark
