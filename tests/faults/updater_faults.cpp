/*
 * Lays out the program folder the updater is run on and judges what a kill left of it. The
 * constructor packs the archive, calls fresh() and snapshots the result as the old tree; the new
 * tree is worked out from the file lists, so no updater run shapes the expected result. state()
 * compares the folder with both trees, and CheckAfterKill() relies on it. Each further run needs
 * fresh() first.
 */
#include "tests/faults/updater_faults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <set>

#include "tests/faults/updater_process.h"
#include "tests/support/fakes.h"
#include "tests/support/update_archive.h"
#include "update/interrupted_update.h"
#include "update/update_names.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

std::string Noise(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

}  // namespace

UpdaterFaults::UpdaterFaults() {
  // The fixed seed gives the same bytes every time, and since one generator fills both lists, the
  // old and new contents of a program differ.
  std::mt19937 rng(7);
  old_ = {{"wrenpost", {Noise(rng, 300000), 0755}}, {"wrenpost-cli", {Noise(rng, 200000), 0755}},
          {"updater", {Noise(rng, 100000), 0700}},  {"help/topic.txt", {"old help", 0644}},
          {"@default.tem", {"old package", 0640}},  {"wrenpost.ini", {"[Form]\n", 0600}}};
  const std::map<std::string, std::string> files = {
      {"wrenpost", Noise(rng, 300000)},  {"wrenpost-cli", Noise(rng, 200000)}, {"updater", Noise(rng, 100000)},
      {"help/topic.txt", "new help"},    {"help/new.txt", "a new topic"},      {"newtool", Noise(rng, 50000)},
      {"HTML/added/page.html", "<p>new"}};
  // The archive records other modes for the files it replaces: they keep theirs.
  const std::map<std::string, mode_t> modes = {{"wrenpost", 0644},       {"updater", 0755},
                                               {"help/topic.txt", 0666}, {"help/new.txt", 0644},
                                               {"newtool", 0755},        {"HTML/added/page.html", 0644}};
  // fresh() writes archive_ into the folder, so the archive has to be packed before it is called.
  archive_ = PatchToUpdateArchive(ZipFilesWith(ZipTool::InfoZip, work_.path(), files, modes));
  fresh();
  oldTree_ = tree();
  // What the update promises, worked out from the release and the archive: a replaced
  // file keeps its mode, a new one takes the archive's; new folders are made as mkdir
  // makes them.
  newTree_ = oldTree_;
  // For example, wrenpost is packed with 0644 but expected with its old 0755, while newtool has no
  // old entry and is expected with the packed 0755.
  for (const auto& [name, bytes] : files) {
    const auto old = old_.find(name);
    newTree_[name] = FileWithMode(old != old_.end() ? old->second.second : modes.at(name), bytes);
  }
  // The umask can only be read by setting it, so the value goes straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Written one octal digit at a time: a umask of 027 leaves 0750, which gives "<folder 0750>".
  newTree_["HTML/"] = newTree_["HTML/added/"] = "<folder " + std::string(1, '0') + std::to_string((0755 & ~mask) >> 6) +
                                                std::to_string(((0755 & ~mask) >> 3) & 7) +
                                                std::to_string((0755 & ~mask) & 7) + ">";
}

void UpdaterFaults::fresh() {
  fs::remove_all(program_);
  fs::create_directories(program_ / "help");
  for (const auto& [name, file] : old_) {
    // The mode is set after the write, because the umask would cut the mode a file is created
    // with.
    WriteFileBytes(program_ / name, file.first);
    ::chmod((program_ / name).c_str(), file.second);
  }
  WriteFileBytes(program_ / kUpdateArchiveName, archive_);
}

ModeSnapshot UpdaterFaults::tree() const {
  ModeSnapshot t = SnapshotWithModes(program_);
  t.erase(kUpdateArchiveName);
  return t;
}

std::string UpdaterFaults::state() const {
  const ModeSnapshot t = tree();
  if (t == oldTree_) return "old";
  if (t == newTree_) return "new";
  auto value = [](const ModeSnapshot& tree, const std::string& name) {
    const auto at = tree.find(name);
    return at == tree.end() ? std::string("<none>") : at->second;
  };
  std::string differs = "mixed:";
  std::set<std::string> names;
  for (const ModeSnapshot* tree : {&t, &oldTree_, &newTree_})
    for (const auto& entry : *tree) names.insert(entry.first);
  for (const std::string& name : names) {
    const std::string now = value(t, name), old = value(oldTree_, name), updated = value(newTree_, name);
    if (old == updated) {
      if (now != old) differs += " changed " + name;
    } else {
      differs += (now == old ? " old " : now == updated ? " new " : " neither ") + name;
    }
  }
  return differs;
}

int UpdaterFaults::holdFolder() const {
  const int fd = ::open(program_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

void CheckAfterKill(UpdaterFaults& f, const std::string& what, bool nextIsUpdater) {
  SCOPED_TRACE(what);
  // A run killed after it deleted the archive has nothing left for a next updater.
  if (nextIsUpdater && fs::exists(f.program() / kUpdateArchiveName)) {
    UpdaterProcess next(f.program());
    const UpdaterOutcome outcome = next.follow(std::nullopt);
    EXPECT_TRUE(outcome.installed) << outcome.summary();
    // follow() returns as soon as it sees the archive deleted, when the updater may still be
    // running, so the folder has to be complete by then.
    EXPECT_EQ(f.state(), "new");
    return;
  }
  ScriptedPrompt prompt;
  ReportInterruptedUpdate(f.program(), prompt);
  EXPECT_TRUE(prompt.errors.empty()) << prompt.errors.front();
  const std::string state = f.state();
  EXPECT_TRUE(state == "old" || state == "new") << state;
  EXPECT_LE(prompt.informations.size(), 1u);
  if (prompt.informations.size() == 1) {
    EXPECT_NE(prompt.informations[0].find(state == "new" ? "completed" : "Nothing was changed"), std::string::npos)
        << prompt.informations[0];
  }
}

}  // namespace lark::test
