// Speed of the template passes: a 1 MB page full of variables through the entry pass,
// the page pass and the command pass, in MB/s of input. For comparison it also times
// the plain ordered replacements that the scan stands in for.
#include <chrono>
#include <cstdio>
#include <string>

#include "templates/expand.h"
#include "tests/support/ordered_replacements.h"

using namespace lark;

namespace {

// Returns the mean over the runs, so runs must not be 0. The callable's own result is dropped;
// callers store what they need through captured references.
template <typename F>
double SecondsPerRun(F&& f, int runs) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
  return d.count() / runs;
}

// Megabytes are decimal here: 1048576 bytes in 0.01 s print as 104.9 MB/s and 10.00 ms.
void Report(const char* what, std::size_t bytes, double seconds) {
  std::printf("%-34s %8.1f MB/s  (%.2f ms)\n", what, bytes / seconds / 1e6, seconds * 1e3);
}

}  // namespace

int main() {
  // The chunk mixes entry variables, page variables, an unknown name and commands, one of them
  // with a variable nested in its condition, so that each of the three passes finds work.
  const std::string chunk =
      "<div class=\"entry\"><h2>[%entry.title.css%]</h2><p>[%entry.date.words%]</p>"
      "[%entry.text.css%] <a href=\"[%entry.permalink.href%]\">#</a> [%thispage.title%] "
      "[%linkto.prior%] [%mainpage.title.css%] [%links.navbar.row%] [%custom.tag.3%] "
      "[%IFNOTBLANK~~[%ISHOMEPAGE%]~~<b>home</b>%] [%unknown.name%] [%RANDOM%]</div>\n";
  // Whole chunks are added until the page holds at least 1048576 bytes, so it overshoots by less
  // than one chunk.
  std::string page;
  while (page.size() < (1u << 20)) page += chunk;

  templateEntryVars e;
  e.title = "A title";
  e.dateWords = "May 5, 2008 14:07";
  e.text = "Some text of the entry, with <b>markup</b>.";
  e.permalinkHref = "200805.html#e42";
  templatePageVars p;
  p.title = "May 2008";
  p.pageKind = kPageKindHome;
  p.priorLink = "<A HREF=\"200804.html\" class=\"menulink\">April 2008</A>";
  templateGlobalVars g;
  g.blogTitle = "Blog";
  g.navbarRow = "<A HREF=\"index.html\" class=\"navbtn\">Home</A> | <A HREF=\"archive.html\" "
                "class=\"navbtn\">Archives</A>";
  // Index 2 is the slot for [%custom.tag.3%]. Its value contains a variable itself, so the page
  // pass also meets one inside inserted text.
  g.customTags[2] = "<i>[%mainpage.url%]</i>";

  const int runs = 10;
  // Each pass reads the result of the one before, so the passes must run in this order. Each speed
  // is worked out from the size of that pass's own input.
  std::string afterEntry, afterPage, done;
  double t = SecondsPerRun([&] { afterEntry = SubstituteEntryVariables(page, e); }, runs);
  Report("entry pass (scan)", page.size(), t);
  t = SecondsPerRun([&] { afterPage = SubstitutePageVariables(afterEntry, p, g); }, runs);
  Report("page pass (scan)", afterEntry.size(), t);
  t = SecondsPerRun([&] { done = ResolveCommands(afterPage); }, runs);
  Report("command pass", afterPage.size(), t);

  // Built once outside the timed calls, so the ordered figures cover the replacing and not the
  // making of the lists.
  const VariableSteps entrySteps = EntryVariableSteps(e), pageSteps = PageVariableSteps(p, g);
  std::string slow;
  t = SecondsPerRun([&] {
        slow = test::OrderedReplacements(page, entrySteps);
      }, runs);
  Report("entry pass (ordered replacements)", page.size(), t);
  t = SecondsPerRun([&] {
        // Takes afterEntry from the scan, giving both page pass methods the same input.
        slow = test::OrderedReplacements(afterEntry, pageSteps);
      }, runs);
  Report("page pass (ordered replacements)", afterEntry.size(), t);
  // The output size is that of the scan passes after commands were resolved.
  std::printf("page: %zu bytes in, %zu bytes out\n", page.size(), done.size());
  return 0;
}
