// The program folder of the updater's fault tests: an installation as a release leaves
// it, an update archive for it, and the two states a kill may leave it in after the
// next start ("old" or "new", with the modes of each).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "tests/support/mode_snapshot.h"
#include "tests/support/temp_dir.h"

namespace lark::test {

// An update archive (packed by zip -r, so with folder entries) that replaces four files
// of the installation, adds three and a folder.
class UpdaterFaults {
 public:
  UpdaterFaults();
  // The installation before the update, with the archive saved beside it.
  void fresh();
  // "old", "new", or what differs from both.
  std::string state() const;
  // Waits until no updater holds the folder for an installation, then holds it (until
  // the descriptor is closed) while the updaters are ended.
  int holdFolder() const;
  const std::filesystem::path& program() const { return program_; }

 private:
  // The installation without the archive, which the updater deletes at its end.
  ModeSnapshot tree() const;

  TempDir top_;
  TempDir work_;
  std::filesystem::path program_ = top_.path() / "program";
  std::map<std::string, std::pair<std::string, mode_t>> old_;
  std::string archive_;
  ModeSnapshot oldTree_, newTree_;
};

// After a kill: the main program's start finishes or undoes what the run began and says
// so when there was something (the folder is then "old" or "new"); or, with
// `nextIsUpdater` and the archive still there, the next updater runs to its end (the
// folder is then "new").
// Failures are reported through GoogleTest.
void CheckAfterKill(UpdaterFaults& f, const std::string& what, bool nextIsUpdater);

}  // namespace lark::test
