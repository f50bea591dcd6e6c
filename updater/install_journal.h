// The journal of an installation, kept in the program folder while it runs, so that a
// run killed at any moment is finished or undone by the next one. It is written whole
// (a temporary, synced, renamed) before the first change of each phase:
//   prepare: the folders about to be made, the temporaries about to be written and the
//            links that keep the old files; a kill now is undone;
//   commit:  every temporary is written and synced; a kill now is finished by renaming
//            the temporaries that are left over their targets;
//   undo:    a rename failed after the commit; a kill now is undone like the failure:
//            every kept old file back under its name, every new file removed.
// Names are relative to the program folder, judged again when read back.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lark::install {

inline constexpr char kJournalName[] = ".larkpage-update.journal";

struct JournalEntry {
  std::string target;     // the member's name
  std::string temporary;  // the new content, beside the target
  std::string kept;       // a second link to the old file, beside it; empty for a new file
};

struct Journal {
  enum class State { Prepare, Commit, Undo };
  State state = State::Prepare;
  std::vector<std::string> folders;  // made by the installation, parents first
  std::vector<JournalEntry> entries;
};

void WriteJournal(const std::filesystem::path& folder, const Journal& journal);
// Nothing when there is no journal; throws InstallError for one that is not ours or
// names anything outside the folder.
std::optional<Journal> ReadJournal(const std::filesystem::path& folder);
void RemoveJournal(const std::filesystem::path& folder);

}  // namespace lark::install
