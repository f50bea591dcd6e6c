// Rounds of edits and runs of the real program on one site, with one kind of run (the
// victim) killed at moments chosen from a seed and measured by the run's progress. After
// every run, killed or not, the blog's promises are checked (site_checks.h); after every
// run that ends by itself, also what that run promises about the output folder or the
// destination. The first broken promise ends the campaign with a failure that names the
// seed, the round and the steps that led there.
//
// Settings come from the environment:
//   LARK_FAULTS_LONG=1   ten times the kills (hundreds over the three campaigns)
//   LARK_FAULTS_SEED=N   the seed (default: a fixed one; with LARK_FAULTS_LONG, the time)
//   LARK_FAULTS_VERBOSE=1  every step printed as it is taken
#pragma once
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/faults/fault_site.h"
#include "tests/faults/killed_run.h"

namespace lark::test {

struct CampaignSettings {
  unsigned seed = 0;
  int kills = 0;
  bool longMode = false;
  bool verbose = false;
  // Reads the environment; `kills` is the number for the short mode.
  static CampaignSettings FromEnvironment(int kills);
};

enum class Victim { Generate, Publish };

struct CampaignFigures {
  int kills = 0;   // runs with a kill planned
  int landed = 0;  // of these, runs the kill stopped before their end
  int runs = 0;    // every run of the program
};

class KillCampaign {
 public:
  KillCampaign(FaultSite& site, Victim victim, const CampaignSettings& settings);

  // Sets the site up (a first generation and publication, each checked), then runs
  // rounds until `kills` runs had a kill planned, then compares the output folder with
  // a fresh generation of the blog in an empty program folder. Returns false after a
  // failure (reported through GoogleTest).
  bool run(int kills);
  const CampaignFigures& figures() const { return figures_; }

 private:
  bool round(int& killsLeft);
  void takeEditsBack();
  bool completeGenerate();
  bool completePublish();
  bool killedRun(Victim which);
  bool checkAlways(const RunOutcome& outcome);
  bool checkCompleted(Victim which, const RunOutcome& outcome);
  bool matchesFreshGeneration();
  Moment pickMoment(Victim which);
  RunOutcome runProgram(Victim which, std::optional<Moment> killAt);
  bool fail(const std::string& what, const std::vector<std::string>& problems,
            const RunOutcome& run);
  void note(const std::string& step);

  FaultSite& site_;
  Victim victim_;
  unsigned seed_;
  bool verbose_;
  std::mt19937 rng_;
  int round_ = 0;
  int pendingTexts_ = 0;       // entries with a new text since the last undo
  int pendingRenames_ = 0;     // articles with a new page name since the last undo
  bool titleChanged_ = false;  // in this round: every page changes
  std::deque<std::string> trail_;
  CampaignFigures figures_;
};

}  // namespace lark::test
