// Whole generation runs for tests: a small template package whose slices show every
// list and link, a run on a real blog file in a temporary program folder, the files it
// produced, and a check that every link between them resolves.
#pragma once
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/html_gen.h"
#include "generator/page_plan.h"
#include "store/blog_options_rec.h"
#include "tests/support/fakes.h"

namespace lark::test {

// Six templates (each page names its template as "<!--Tn-->"), every slice of which is
// 50 characters or more so none falls back to the default layout, and two attached
// files, "style.css" and "dot.gif".
void WriteTestPackage(const std::filesystem::path& file);

// One program folder and one blog file; each run() opens the blog as the desktop does
// and generates it.
class Generation {
 public:
  Generation(std::filesystem::path home, std::filesystem::path blogFile);
  bool run();

  std::filesystem::path home, blogFile;
  RecordingLog log;
  ScriptedPrompt prompt;
  RecordingStatus status;
  RecordingProgress progress;
  FixedClock clock;
  GenerationSettings settings;
  const std::atomic<bool>* cancel = nullptr;  // the job's stop flag, when a test sets one
  GenerationResult result;  // of the last run that returned
  SiteLocation site;        // where the last run put the site, also when it stopped
  BlogOptionsRec options;   // the open blog's options after the last run
};

// Name -> bytes of every file in the folder (not recursive).
std::map<std::string, std::string> ReadSite(const std::filesystem::path& folder);

// Every href in the folder's pages that points into the site but names a missing file
// or a missing anchor, as "page -> target". Addresses with a scheme are not followed.
std::vector<std::string> BrokenLinks(const std::filesystem::path& folder);

// Every href of one page, in order.
std::vector<std::string> Hrefs(const std::string& page);

// A reader of what the run wrote (xmllint, /usr/bin/python3, tidy), run through the shell:
// its exit status and what it printed, standard error included.
struct ShellRun {
  int status = 0;
  std::string output;
};
ShellRun Shell(const std::string& command);

}  // namespace lark::test
