/*
 * Runs the rounds of one campaign: edit the site, start the program with a kill planned, check,
 * and finish with complete runs before the next round. run() sets up and loops over round(), which
 * draws an edit and calls killedRun() and the two complete runs; these start the program through
 * runProgram() and hand its outcome to the checks. A failed check returns false, and each caller
 * passes that up, which ends the campaign. The draws come from one generator in a fixed order, so
 * adding or moving a draw changes what a given seed does from there on.
 */
#include "tests/faults/kill_campaign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/faults/site_checks.h"
#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kDefaultSeed = 20240611;
constexpr std::size_t kTrailLength = 40;
constexpr std::size_t kProblemsShown = 25;

// Thirty problems give 25 lines and then "... and 5 more"; an empty list gives an empty text.
std::string Lines(const std::vector<std::string>& problems) {
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
    text += "  " + problems[i] + "\n";
  if (problems.size() > kProblemsShown)
    text += "  ... and " + std::to_string(problems.size() - kProblemsShown) + " more\n";
  return text;
}

const char* Command(Victim v) { return v == Victim::Generate ? "generate" : "publish"; }

}  // namespace

// The two switches turn on for the exact text "1" and nothing else. In long mode 14 kills become
// 140.
CampaignSettings CampaignSettings::FromEnvironment(int kills) {
  CampaignSettings s;
  const char* longMode = std::getenv("LARK_FAULTS_LONG");
  s.longMode = longMode && std::string(longMode) == "1";
  s.kills = s.longMode ? kills * 10 : kills;
  s.seed = s.longMode
               ? static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())
               : kDefaultSeed;
  const char* verbose = std::getenv("LARK_FAULTS_VERBOSE");
  s.verbose = verbose && std::string(verbose) == "1";
  // Read last so that a given seed wins over both the fixed one and the clock. Text that is not a
  // number makes std::stoul throw.
  if (const char* seed = std::getenv("LARK_FAULTS_SEED"))
    s.seed = static_cast<unsigned>(std::stoul(seed));
  return s;
}

// The site is held by reference and must outlive the campaign. Mixing the victim into the seed
// gives generation and publishing different sequences of draws from the same seed; messages still
// show the plain seed, which is the one to set again.
KillCampaign::KillCampaign(FaultSite& site, Victim victim, const CampaignSettings& settings)
    : site_(site),
      victim_(victim),
      seed_(settings.seed),
      verbose_(settings.verbose),
      rng_(settings.seed ^ (victim == Victim::Generate ? 0u : 0x9e3779b9u)) {}

// Trimmed after each addition, so at most kTrailLength steps remain and the oldest go first.
void KillCampaign::note(const std::string& step) {
  trail_.push_back("round " + std::to_string(round_) + ": " + step);
  if (verbose_) std::printf("[faults] %s\n", trail_.back().c_str());
  if (trail_.size() > kTrailLength) trail_.pop_front();
}

// ADD_FAILURE records the failure but does not leave the function. The false returned here is what
// stops the campaign, so callers return it straight on.
bool KillCampaign::fail(const std::string& what, const std::vector<std::string>& problems,
                        const RunOutcome& run) {
  std::string trail;
  for (const std::string& step : trail_) trail += "  " + step + "\n";
  ADD_FAILURE() << what << " (seed " << seed_ << ", round " << round_
                << "; run again with LARK_FAULTS_SEED=" << seed_ << ")\n"
                << Lines(problems) << "The steps that led there, oldest first:\n"
                << trail << "What the last run printed (its last " << kOutputTail
                << " bytes at most):\n"
                << run.outputTail();
  return false;
}

RunOutcome KillCampaign::runProgram(Victim which, std::optional<Moment> killAt) {
  ++figures_.runs;
  const fs::path work = which == Victim::Generate ? site_.output() : site_.destination();
  // The run's folder watch can be set only on a folder that exists, so the folder is made before
  // the start.
  fs::create_directories(work);
  return RunCliProcess({"--home", site_.home().string(), Command(which), site_.blog().string()},
                       {work, site_.blog()}, killAt);
}

// Holds after any run, killed or complete and of either kind: the entries are intact and no row
// claims a published version that the destination lacks. Output files are left out, since a killed
// generation may leave them half done.
bool KillCampaign::checkAlways(const RunOutcome& outcome) {
  std::vector<std::string> problems = CheckBlogFile(site_.home(), site_.blog(), site_.entries());
  for (std::string& p : CheckPublishedRows(ReadRowCrcs(site_.blog()), site_.destination()))
    problems.push_back(std::move(p));
  if (problems.empty()) return true;
  return fail("The blog broke a promise after a run that " + outcome.summary() + ":", problems,
              outcome);
}

// Expects a run that reached its end. A bad exit code is reported alone, because the results of
// such a run say nothing useful.
bool KillCampaign::checkCompleted(Victim which, const RunOutcome& outcome) {
  if (outcome.exitCode != 0)
    return fail(
        std::string("A run of ") + Command(which) + " did not complete: " + outcome.summary(), {},
        outcome);
  PageRows rows = ReadRowCrcs(site_.blog());
  std::vector<std::string> problems =
      which == Victim::Generate ? CheckOutputFolder(rows, site_.output())
                                : CheckDestination(rows, site_.output(), site_.destination());
  if (problems.empty()) return true;
  return fail(
      std::string("After a run of ") + Command(which) + " that completed, its results are wrong:",
      problems, outcome);
}

// The step is noted before the checks, so that a failure's trail ends with the run that caused it.
bool KillCampaign::completeGenerate() {
  RunOutcome r = runProgram(Victim::Generate, std::nullopt);
  note("generate to the end: " + r.summary());
  return checkAlways(r) && checkCompleted(Victim::Generate, r);
}

bool KillCampaign::completePublish() {
  RunOutcome r = runProgram(Victim::Publish, std::nullopt);
  note("publish to the end: " + r.summary());
  return checkAlways(r) && checkCompleted(Victim::Publish, r);
}

// A moment somewhere in the run the victim is about to make, by how much work the page
// table says it has (or, for a generation run, what the round's edits change).
Moment KillCampaign::pickMoment(Victim which) {
  int files = 0, deletions = 0, lines = 0, commits = 0;
  PageRows rows = ReadRowCrcs(site_.blog());
  if (which == Victim::Generate) {
    int pages = 0;
    // A row whose fresh checksum is 0 stands for a page that is no longer generated and is not
    // counted.
    for (const auto& [name, row] : rows) pages += row.fresh != 0;
    // An entry's new text changes a page or two (its own, its month's, its category's).
    files = titleChanged_ ? pages : 1 + 2 * (pendingTexts_ + pendingRenames_);
    deletions = pendingRenames_;
    // Every page is announced, written or not; a changed one is announced twice.
    lines = 20 + pages + (titleChanged_ ? pages : files);
    // These are estimates for drawing a moment, not promises. With 2600 pages, three new texts and
    // one rename, files is 1 + 2 * 4 = 9 and lines is 20 + 2600 + 9 = 2629.
    commits = 2;  // the rows at the end, and perhaps a record of the run itself
  } else {
    // For publishing, the rows tell the work exactly: no fresh version means a file to delete, a
    // fresh version unlike the published one means a file to send.
    for (const auto& [name, row] : rows) {
      if (row.fresh == 0)
        ++deletions;
      else if (row.fresh != row.existing)
        ++files;
    }
    lines = 8 + files + deletions;
    commits = files + deletions;
  }
  // With no work there is no file or commit to wait for, so the kill comes at the start.
  if (files + deletions == 0) return {Progress::Start, 0};
  struct Choice {
    Progress by;
    int weight;
    int upTo;
  };
  // Deletions are few and their moments narrow: when there are some, they get a fifth.
  const Choice choices[] = {
      {Progress::Start, 6, 0},
      {Progress::Lines, 16, lines},
      {Progress::Deleted, deletions > 0 ? 25 : 0, deletions},
      {Progress::Began, 28, files},
      {Progress::Finished, 28, files},
      {Progress::Commits, 15, commits},
  };
  // The weights add up to 118 with deletions and to 93 without.
  int total = 0;
  for (const Choice& c : choices) total += c.weight;
  int dice = static_cast<int>(rng_() % static_cast<unsigned>(total));
  // Walks the weights until the dice falls below zero. A dice of 30 leaves 24 after Start, 8 after
  // Lines and -17 at Deleted, which is chosen. Without deletions that weight is 0, the 8 stays,
  // and Began is chosen; a weight of 0 can never win.
  for (const Choice& c : choices) {
    if ((dice -= c.weight) >= 0) continue;
    if (c.by == Progress::Start) return {c.by, 0};
    // Draws from 1 to upTo. The max() prevents a remainder by zero, as when a publishing run has
    // deletions but no files to send. A count beyond what the run really does means that the kill
    // never comes, which killedRun() allows for.
    return {c.by, 1 + static_cast<int>(rng_() % static_cast<unsigned>(std::max(1, c.upTo)))};
  }
  return {Progress::Start, 0};
}

// Three ends are possible: our kill landed, and the lasting promises are enough; another signal
// ended the run, which is a failure; or the run got to its end first and must meet the full
// checks.
bool KillCampaign::killedRun(Victim which) {
  Moment moment = pickMoment(which);
  ++figures_.kills;
  RunOutcome r = runProgram(which, moment);
  figures_.landed += r.killed;
  note(std::string(Command(which)) + ", " + moment.describe() + ": " + r.summary());
  if (!checkAlways(r)) return false;
  if (r.killed) return true;
  if (r.exitCode < 0)
    return fail(std::string("A run of ") + Command(which) + " died by itself: " + r.summary(), {},
                r);
  // The kill came after the end: the run counts as a whole one.
  return checkCompleted(which, r);
}

// The title has two states, so a second toggle restores it. The undo covers the entry edits of
// earlier rounds too, which is why both counters go back to zero together.
void KillCampaign::takeEditsBack() {
  if (titleChanged_) {
    note(site_.toggleTitle() + " again");
    titleChanged_ = false;
  }
  if (site_.hasEntryEdits()) {
    note(site_.undoEntryEdits());
    pendingTexts_ = pendingRenames_ = 0;
  }
}

bool KillCampaign::round(int& killsLeft) {
  ++round_;
  // Reset each round, unlike the pending counters, which carry over until an undo.
  titleChanged_ = false;
  int dice = static_cast<int>(rng_() % 100);
  // Out of 100 draws, 35 change the title, 40 edit texts and 25 rename articles.
  if (dice < 35) {
    note(site_.toggleTitle());
    titleChanged_ = true;
  } else if (dice < 75) {
    int n = 1 + static_cast<int>(rng_() % 5);
    note(site_.editTexts(rng_, n));
    pendingTexts_ += n;
  } else {
    int n = 1 + static_cast<int>(rng_() % 5);
    note(site_.renameArticles(rng_, n));
    pendingRenames_ += n;
  }
  // Publishing sends what was generated, so the edit has to reach the output folder before the
  // victim has work to do.
  if (victim_ == Victim::Publish && !completeGenerate()) return false;

  // One to three kills, but no more than are left. Since run() calls this with at least one left,
  // each round makes progress and the campaign ends.
  int kills = std::min(killsLeft, 1 + static_cast<int>(rng_() % 3));
  for (int k = 0; k < kills; ++k, --killsLeft) {
    // Taking an edit back between runs is what makes stale files matter: the killed run
    // may have left the edited version where the next run expects the old one.
    if (k > 0 && (titleChanged_ || site_.hasEntryEdits()) && rng_() % 2 == 0) {
      takeEditsBack();
      if (victim_ == Victim::Publish && !completeGenerate()) return false;
    }
    if (!killedRun(victim_)) return false;
  }
  // The generation that repairs a killed one sometimes has to return to the old version instead of
  // completing the new one. Publishing follows, so that the next round starts with both folders up
  // to date.
  if (victim_ == Victim::Generate) {
    if ((titleChanged_ || site_.hasEntryEdits()) && rng_() % 3 == 0) takeEditsBack();
    return completeGenerate() && completePublish();
  }
  return completePublish();
}

// Copies the blog file without any journal, so it belongs after a complete run, as in run(). The
// copy brings its page rows along while its output folder starts empty; the comparison passes only
// if the run writes the pages regardless of what those rows say.
bool KillCampaign::matchesFreshGeneration() {
  TempDir fresh;
  const fs::path home = fresh / "prog";
  fs::create_directories(home);
  EnsureDefaultTemplateFile(home);
  const fs::path blog = home / site_.blog().filename();
  fs::copy_file(site_.blog(), blog);
  const fs::path output = OutputFolder(home, blog);
  fs::create_directories(output);
  // Started directly, because runProgram() works on the site's own folders; the run is therefore
  // counted by hand.
  RunOutcome r =
      RunCliProcess({"--home", home.string(), "generate", blog.string()}, {output, blog});
  ++figures_.runs;
  if (r.exitCode != 0) return fail("A fresh generation failed: " + r.summary(), {}, r);
  std::vector<std::string> problems = CompareFolders(output, site_.output());
  if (problems.empty()) return true;
  return fail("The output folder differs from a fresh generation of the same blog:", problems, r);
}

bool KillCampaign::run(int kills) {
  note("set-up: the first generation and publication");
  if (!completeGenerate() || !completePublish()) return false;
  // round() lowers left through its reference, so the loop has no step of its own. With zero
  // kills, the set-up and the final comparison still run.
  for (int left = kills; left > 0;)
    if (!round(left)) return false;
  return matchesFreshGeneration();
}

}  // namespace lark::test
