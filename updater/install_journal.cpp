/*
 * Stores an update's state, folders and file names as tab-separated text, so an interrupted update
 * can be recognised later. WriteJournal builds the text under a temporary name and renames it over
 * the journal, so a reader finds either the old record or the new one, whole. ReadJournal takes
 * the same format apart and checks each name before handing it on. A format change must be made in
 * both.
 */
#include "updater/install_journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/safe_name.h"
#include "updater/install_files.h"
#include "updater/install_update.h"

namespace lark::install {

namespace fs = std::filesystem;

namespace {

constexpr char kFirstLine[] = "larkpage update journal 1";
constexpr char kTemporarySuffix[] = ".tmp";

[[noreturn]] void NotOurs(const std::string& why) {
  throw InstallError(std::string("The journal of an interrupted update (") + kJournalName +
                     ") cannot be used: " + why + ". It was left as it is.");
}

// Empty parts are kept: "a,b," split at the comma gives "a", "b" and "". ReadJournal needs this
// for an empty kept name and for the end of the text.
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = line.find(by, start);
    parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The slash stays in the result: "bin/tool" gives "bin/", while "tool" gives an empty string.
std::string ParentOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A temporary or kept name is a ".~" name in the target's own folder.
bool BesideTarget(const std::string& name, const std::string& target) {
  // For the target "bin/tool", "bin/.~1" meets the folder and prefix tests, but ".~1" and
  // "bin/x/.~1" do not. The parent comparison comes before the last one, which would throw if name
  // were shorter than parent.
  const std::string parent = ParentOf(target);
  return IsSafeMemberName(name) && name.compare(0, parent.size(), parent) == 0 &&
         name.find('/', parent.size()) == std::string::npos && name.compare(parent.size(), 2, ".~") == 0;
}

}  // namespace

void WriteJournal(const fs::path& folder, const Journal& journal) {
  const char* state = journal.state == Journal::State::Commit ? "commit"
                      : journal.state == Journal::State::Undo ? "undo"
                                                              : "prepare";
  std::string text = std::string(kFirstLine) + "\n" + state + "\n";
  for (const std::string& f : journal.folders) text += "folder\t" + f + "\n";
  for (const JournalEntry& e : journal.entries) text += "file\t" + e.target + "\t" + e.temporary + "\t" + e.kept + "\n";
  text += "end\n";
  const fs::path path = folder / kJournalName;
  const fs::path temporary = folder / (std::string(kJournalName) + kTemporarySuffix);
  ::unlink(temporary.c_str());
  // WriteNewFile refuses an existing name, hence the unlink of any leftover first. The content is
  // synced before the rename puts it in place.
  WriteNewFile(temporary, text, 0644, kJournalName);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw InstallError(std::string("Cannot write ") + Quoted(kJournalName) + ": " + std::strerror(error));
  }
  // Without this a power loss could bring back the previous state after the caller has moved on.
  SyncFolder(folder);
}

std::optional<Journal> ReadJournal(const fs::path& folder) {
  // A journal cut short before its rename is no journal at all.
  ::unlink((folder / (std::string(kJournalName) + kTemporarySuffix)).c_str());
  std::ifstream in(folder / kJournalName, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = Split(text, '\n');
  // The shortest valid journal has three lines, which split into four parts because the final line
  // break leaves an empty one.
  if (lines.size() < 4 || lines[0] != kFirstLine || !lines.back().empty() || lines[lines.size() - 2] != "end")
    NotOurs("it is not complete");
  Journal journal;
  if (lines[1] == "commit")
    journal.state = Journal::State::Commit;
  else if (lines[1] == "undo")
    journal.state = Journal::State::Undo;
  else if (lines[1] != "prepare")
    NotOurs("its state is unknown");
  // Skips the two opening lines and stops before "end" and the empty last part: with five parts,
  // only index 2 is read.
  for (std::size_t i = 2; i + 2 < lines.size(); ++i) {
    const std::vector<std::string> parts = Split(lines[i], '\t');
    if (parts[0] == "folder" && parts.size() == 2 && IsSafeMemberName(parts[1])) {
      journal.folders.push_back(parts[1]);
    } else if (parts[0] == "file" && parts.size() == 4 && IsSafeMemberName(parts[1]) &&
               BesideTarget(parts[2], parts[1]) && (parts[3].empty() || BesideTarget(parts[3], parts[1]))) {
      journal.entries.push_back({parts[1], parts[2], parts[3]});
    } else {
      NotOurs("line " + std::to_string(i + 1) + " names something outside the program folder");
    }
  }
  return journal;
}

void RemoveJournal(const fs::path& folder) {
  // A journal already gone counts as removed, so this can be repeated after an interruption.
  if (::unlink((folder / kJournalName).c_str()) != 0 && errno != ENOENT)
    throw InstallError(std::string("Cannot remove ") + Quoted(kJournalName) + ": " + std::strerror(errno));
  SyncFolder(folder);
}

}  // namespace lark::install
