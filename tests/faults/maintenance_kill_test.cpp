// kill -9 of wrenpost-cli backup, compact and repair at moments measured by what they do
// in the blog's folder (each file begun, finished or deleted there, which brackets the
// copy, its check and each rename), and at random ones; and two of them at once on one
// blog or with one program folder. After every run: the blog opens and passes
// integrity_check with every entry (or, for a damaged blog under repair, is the damaged
// file as it was), every backup and every ".old" file there is sound (or the damaged
// file), no more backups are gone than the rotation lets go, and a run that is let end
// finishes the job and leaves nothing behind.
//
// The blog's name is a link into the folder where the work happens, so the watch of
// that folder sees every file the commands touch, and links are kept on the way.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <random>

#include "tests/faults/kill_campaign.h"
#include "tests/faults/killed_run.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace lark::test {
namespace {

namespace fs = std::filesystem;
using Rows = std::map<int64_t, std::string>;

constexpr int kEntries = 600;
constexpr int kKeep = 3;

std::string Text(int i) {
  std::string s;
  uint32_t seed = static_cast<uint32_t>(i) * 2654435761u;
  for (int k = 0; k < 900; ++k) {
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char>('a' + (seed >> 16) % 26);
  }
  return s;
}

// Every entry word for word, or nothing when the file does not open or fails its check.
std::optional<Rows> SoundEntries(const fs::path& file) {
  try {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    if (db.execAndGet("PRAGMA integrity_check").getString() != "ok") return std::nullopt;
    SQLite::Statement q(db, "SELECT BlogKey, BlogTitle, BlogText FROM tblBlog");
    Rows rows;
    while (q.executeStep())
      rows[q.getColumn(0).getInt64()] = q.getColumn(1).getString() + "|" + q.getColumn(2).getString();
    return rows;
  } catch (const SQLite::Exception&) {
    return std::nullopt;
  }
}

// Keys out of order on one leaf page of tblBlog: the cell offsets of its first and last
// cell swapped (the b-tree page layout of SQLite's file format). Every row is still
// there, and a repair gets every one back.
void SwapCellsOnALeaf(const fs::path& file) {
  int64_t page = 0, pageSize = 0;
  {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    pageSize = db.execAndGet("PRAGMA page_size").getInt64();
    page = db.execAndGet("SELECT pageno FROM dbstat WHERE name = 'tblBlog' AND pagetype = 'leaf' "
                         "ORDER BY pageno LIMIT 1 OFFSET 5").getInt64();
  }
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes(static_cast<size_t>(pageSize), '\0');
  f.seekg((page - 1) * pageSize);
  f.read(bytes.data(), pageSize);
  const int cells = static_cast<unsigned char>(bytes[3]) << 8 | static_cast<unsigned char>(bytes[4]);
  const size_t a = 8, b = 8 + 2 * static_cast<size_t>(cells - 1);
  std::swap(bytes[a], bytes[b]);
  std::swap(bytes[a + 1], bytes[b + 1]);
  f.seekp((page - 1) * pageSize);
  f.write(bytes.data(), pageSize);
}

struct Settings {
  CampaignSettings campaign;
  int chosenPerKind;  // moments spread over each kind of progress a whole run shows
  int random;         // and moments picked at random from all of them
};

Settings SettingsFromEnvironment() {
  Settings s{CampaignSettings::FromEnvironment(1), 3, 4};
  if (s.campaign.longMode) {
    s.chosenPerKind = 1000;  // every one
    s.random = 300;
  }
  return s;
}

enum class Command { Backup, Compact, Repair };

const char* Name(Command c) {
  switch (c) {
    case Command::Backup: return "backup";
    case Command::Compact: return "compact";
    case Command::Repair: return "repair";
  }
  return "?";
}

class MaintenanceSite {
 public:
  explicit MaintenanceSite(bool damaged)
      : damaged_(damaged) {
    fs::create_directories(home_);
    fs::create_directories(work_);
    fs::create_directories(link_.parent_path());
    BlogBuilder b(real_);
    for (int i = 0; i < kEntries; ++i) b.entry(Entry("Entry " + std::to_string(i)).text(Text(i)).at(2010, 1 + i % 12, 1 + i % 28));
    b.build();
    entries_ = *SoundEntries(real_);
    if (damaged) {
      SwapCellsOnALeaf(real_);
      damagedBytes_ = ReadFileBytes(real_);
      EXPECT_FALSE(SoundEntries(real_)) << "the damage must be one SQLite sees";
    }
    fs::create_symlink(real_, link_);
  }

  std::vector<std::string> args(Command c) const {
    std::vector<std::string> a = {"--home", home_.string(), Name(c), link_.string()};
    if (c == Command::Backup) a.insert(a.end(), {"--dir", work_.string(), "--keep", std::to_string(kKeep)});
    return a;
  }
  RunFolders folders() const { return {work_, link_, false}; }

  // Each backup by name, as the number of entries it holds (each round of the backup
  // campaign adds one, so the number tells the copies apart); -1 for one that is not
  // sound or holds an entry other than the blog's.
  std::map<std::string, int64_t> backupStates() const {
    std::map<std::string, int64_t> states;
    for (int k = 1; k <= 25; ++k) {
      const fs::path p = work_ / ("blog.~" + std::to_string(k));
      if (!fs::exists(p)) continue;
      const std::optional<Rows> rows = SoundEntries(p);
      bool ours = rows.has_value();
      if (rows)
        for (const auto& [key, text] : *rows) ours &= entries_.count(key) && entries_.at(key) == text;
      states[p.filename().string()] = ours ? static_cast<int64_t>(rows->size()) : -1;
    }
    return states;
  }

  // A new entry, as the person at the desk adds one between two backups.
  void addEntry(int round) {
    SQLite::Database db(real_.string(), SQLite::OPEN_READWRITE);
    SQLite::Statement ins(db, "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText) VALUES ('2011-01-01 12:00:00', ?, ?)");
    ins.bind(1, "Round " + std::to_string(round));
    ins.bind(2, Text(round + kEntries));
    ins.exec();
    entries_[db.getLastInsertRowid()] = "Round " + std::to_string(round) + "|" + Text(round + kEntries);
  }

  // The promises that hold after any run, killed or not, given the backups before it:
  // each one there is still there (but the oldest of a full set), and all are sound.
  std::vector<std::string> check(const std::map<std::string, int64_t>& before) const {
    std::vector<std::string> problems;
    if (!fs::is_symlink(link_)) problems.push_back("the blog's name is no longer a link");
    if (!isBlogOrDamaged(real_)) problems.push_back("the blog is neither sound with every entry nor the damaged file");
    for (const auto& e : fs::directory_iterator(work_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("blog.old", 0) == 0 && !isBlogOrDamaged(e.path()))
        problems.push_back(name + " is neither a sound blog nor the damaged file");
    }
    std::multiset<int64_t> had, have;
    for (const auto& [name, state] : before) had.insert(state);
    for (const auto& [name, state] : backupStates()) {
      if (state < 0) problems.push_back("backup " + name + " is not sound or not this blog's");
      have.insert(state);
    }
    if (static_cast<int>(had.size()) >= kKeep) had.erase(had.begin());
    for (int64_t state : had)
      if (!have.count(state)) problems.push_back("the backup of " + std::to_string(state) + " entries is gone");
    return problems;
  }

  // After a run that ended by itself with success.
  std::vector<std::string> checkFinished(Command c) const {
    std::vector<std::string> problems;
    if (SoundEntries(real_) != entries_) problems.push_back("the blog is not sound with every entry");
    for (const auto& e : fs::directory_iterator(work_))
      if (e.path().filename().string().front() == '.') problems.push_back("left behind: " + e.path().filename().string());
    if (c == Command::Backup && !fs::exists(work_ / "blog.~1")) problems.push_back("no backup written");
    return problems;
  }

  void removeOldFiles() const {
    for (const auto& e : fs::directory_iterator(work_))
      if (e.path().filename().string().rfind("blog.old", 0) == 0) fs::remove(e.path());
  }
  void damageAgain() const {
    if (damaged_ && !damagedNow()) WriteFileBytes(real_, damagedBytes_);
  }
  bool damagedNow() const { return damaged_ && ReadFileBytes(real_) == damagedBytes_; }
  const fs::path& home() const { return home_; }
  const fs::path& link() const { return link_; }

 private:
  bool isBlogOrDamaged(const fs::path& file) const {
    if (damaged_ && ReadFileBytes(file) == damagedBytes_) return true;
    return SoundEntries(file) == entries_;
  }

  TempDir dir_{fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path()};
  fs::path home_ = dir_ / "program";
  fs::path work_ = dir_ / "real";
  fs::path real_ = work_ / "blog.zdb";
  fs::path link_ = dir_ / "link" / "blog.zdb";
  bool damaged_;
  Rows entries_;
  std::string damagedBytes_;
};

std::string Describe(const std::vector<std::string>& problems) {
  std::string s;
  for (const std::string& p : problems) s += "  " + p + "\n";
  return s;
}

// The moments of one command's kill campaign: spread over each kind of progress that a
// whole run shows, then random ones among them.
std::vector<Moment> Moments(const RunOutcome& whole, const Settings& s, std::mt19937& rng) {
  std::vector<Moment> moments = {{Progress::Start, 0}};
  const std::pair<Progress, int> kinds[] = {
      {Progress::Began, whole.began}, {Progress::Finished, whole.finished}, {Progress::Deleted, whole.deleted}};
  std::vector<Moment> all;
  for (const auto& [kind, count] : kinds) {
    for (int k = 1; k <= count; ++k) all.push_back({kind, k});
    const int n = std::min(count, s.chosenPerKind);
    for (int i = 1; i <= n; ++i) moments.push_back({kind, std::max(1, i * count / n)});
  }
  for (int i = 0; i < s.random && !all.empty(); ++i)
    moments.push_back(all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]);
  return moments;
}

void KillCampaign(Command command, bool damaged) {
  const Settings settings = SettingsFromEnvironment();
  SCOPED_TRACE("seed " + std::to_string(settings.campaign.seed));
  std::mt19937 rng(settings.campaign.seed ^ static_cast<unsigned>(command) ^ (damaged ? 0x55u : 0u));
  const auto start = std::chrono::steady_clock::now();

  MaintenanceSite site(damaged);
  int kills = 0, landed = 0, runs = 0;
  // A run to its end first, for the progress a whole run shows (on a copy of the
  // damaged blog's state, which it mends: the measuring run of a repair sees the work).
  MaintenanceSite measure(damaged);
  const RunOutcome whole = RunCliProcess(measure.args(command), measure.folders());
  ASSERT_EQ(whole.exitCode, 0) << whole.outputTail();
  ASSERT_TRUE(measure.checkFinished(command).empty()) << Describe(measure.checkFinished(command));

  for (const Moment& m : Moments(whole, settings, rng)) {
    SCOPED_TRACE(std::string(Name(command)) + ", " + m.describe());
    if (command == Command::Backup) site.addEntry(kills);
    const auto before = site.backupStates();
    const RunOutcome run = RunCliProcess(site.args(command), site.folders(), m);
    ++kills;
    ++runs;
    landed += run.killed;
    std::vector<std::string> problems = site.check(before);
    ASSERT_TRUE(problems.empty()) << Describe(problems) << run.summary() << "\n" << run.outputTail();
    if (!run.killed) {
      ASSERT_EQ(run.exitCode, 0) << run.outputTail();
      problems = site.checkFinished(command);
      ASSERT_TRUE(problems.empty()) << Describe(problems);
      continue;
    }
    // A killed repair is finished by the next one, whatever the kill left.
    if (command == Command::Repair && site.damagedNow()) {
      const auto backupsNow = site.backupStates();
      const RunOutcome retry = RunCliProcess(site.args(command), site.folders());
      ++runs;
      ASSERT_EQ(retry.exitCode, 0) << retry.outputTail();
      problems = site.check(backupsNow);
      const std::vector<std::string> more = site.checkFinished(command);
      problems.insert(problems.end(), more.begin(), more.end());
      ASSERT_TRUE(problems.empty()) << "after the retry:\n" << Describe(problems);
      ASSERT_FALSE(site.damagedNow());
    }
    // Each kill of a repair meets the damaged blog; the ".old" files checked above go,
    // or every later check would read them all again.
    if (command == Command::Repair) {
      site.damageAgain();
      site.removeOldFiles();
    }
  }
  // The last word: a run let end finishes every job the kills left.
  const RunOutcome last = RunCliProcess(site.args(command), site.folders());
  ++runs;
  ASSERT_EQ(last.exitCode, 0) << last.outputTail();
  const std::vector<std::string> problems = site.checkFinished(command);
  ASSERT_TRUE(problems.empty()) << Describe(problems);

  std::printf("[faults] %s%s: seed %u, %d kills, %d landed before the end, %d runs, %.0f s\n", Name(command),
              damaged ? " (damaged blog)" : "", settings.campaign.seed, kills, landed, runs,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(stdout);
  EXPECT_GT(landed, 0) << "no kill landed before the end of its run";
}

TEST(KilledMaintenance, BackupKilledAtAnyMomentKeepsTheBlogAndTheBackups) { KillCampaign(Command::Backup, false); }
TEST(KilledMaintenance, CompactKilledAtAnyMomentKeepsTheBlog) { KillCampaign(Command::Compact, false); }
TEST(KilledMaintenance, RepairOfADamagedBlogKilledAtAnyMomentIsFinishedByTheNext) { KillCampaign(Command::Repair, true); }

// Two commands started together: each either does its job or says that the other
// holds the blog; nothing is lost either way.
struct Started {
  pid_t pid = -1;
  int out = -1;
};

Started Start(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {CliProgram().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  Started s;
  const int rc = ::posix_spawn(&s.pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) throw std::runtime_error("cannot start wrenpost-cli");
  s.out = fds[0];
  return s;
}

std::pair<int, std::string> Finish(Started s) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(s.out, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(s.out);
  int status = 0;
  ::waitpid(s.pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(KilledMaintenance, TwoCommandsAtOnceOnOneBlog) {
  const Settings settings = SettingsFromEnvironment();
  const int rounds = settings.campaign.longMode ? 30 : 3;
  const std::pair<Command, Command> pairs[] = {
      {Command::Repair, Command::Repair}, {Command::Compact, Command::Repair},
      {Command::Backup, Command::Compact}, {Command::Backup, Command::Backup}};
  MaintenanceSite site(false);
  for (int round = 0; round < rounds; ++round) {
    for (const auto& [a, b] : pairs) {
      SCOPED_TRACE(std::string(Name(a)) + " with " + Name(b) + ", round " + std::to_string(round));
      const auto before = site.backupStates();
      Started first = Start(site.args(a));
      Started second = Start(site.args(b));
      const auto [rcA, outA] = Finish(first);
      const auto [rcB, outB] = Finish(second);
      for (const auto& [rc, out] : {std::pair(rcA, outA), std::pair(rcB, outB)}) {
        EXPECT_TRUE(rc == 0 || (rc == 1 && out.find("is in use by another Larkpage command") != std::string::npos))
            << "exit " << rc << ":\n" << out;
      }
      EXPECT_TRUE(rcA == 0 || rcB == 0) << outA << "\n" << outB;
      const std::vector<std::string> problems = site.check(before);
      ASSERT_TRUE(problems.empty()) << Describe(problems);
    }
  }
}

TEST(KilledMaintenance, TwoRepairsWithOneProgramFolderKeepEachBlogItsOwn) {
  const Settings settings = SettingsFromEnvironment();
  const int rounds = settings.campaign.longMode ? 40 : 4;
  TempDir dir;
  const fs::path home = dir / "program";
  fs::create_directories(home);
  std::map<std::string, Rows> expected;
  for (const std::string name : {"one", "two"}) {
    const fs::path file = dir / (name + ".zdb");
    BlogBuilder b(file);
    for (int i = 0; i < 200; ++i) b.entry(Entry(name + " " + std::to_string(i)).text(Text(i)));
    b.build();
    expected[name] = *SoundEntries(file);
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    Started one = Start({"--home", home.string(), "repair", (dir / "one.zdb").string()});
    Started two = Start({"--home", home.string(), "repair", (dir / "two.zdb").string()});
    const auto [rcOne, outOne] = Finish(one);
    const auto [rcTwo, outTwo] = Finish(two);
    ASSERT_EQ(rcOne, 0) << outOne;
    ASSERT_EQ(rcTwo, 0) << outTwo;
    for (const auto& [name, rows] : expected) EXPECT_EQ(SoundEntries(dir / (name + ".zdb")), rows) << name;
  }
}

}  // namespace
}  // namespace lark::test
