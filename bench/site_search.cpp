// Times the site's search in a real browser: an index of N entries (default 10,000) with
// summaries of about 240 characters, the search page as a run writes it, and headless
// Chromium typing queries into it. Prints the time to build lunr's index when the page
// loads, and for each query the time from the keystroke to the results shown (the
// median of 15 rounds).
//
//   bench_site_search [ENTRIES] [WORK_DIR]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/synthetic_text.h"
#include "generator/page_plan.h"
#include "generator/site_search.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::Lcg;

namespace {

const char* const kWords[] = {"garden", "river",  "morning", "coffee", "train",   "letter",
                              "window", "autumn", "bread",   "market", "bridge",  "quiet",
                              "harbour", "paper", "lantern", "orchard", "warbler", "heron",
                              "sedge",  "cuckoo", "meadow",  "frost",  "thistle", "willow"};

// The stream is a temporary, so the file is flushed and closed before Write returns and the
// browser started later finds it complete. An existing file is replaced.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "bench_site_search";
  fs::create_directories(work);

  SiteSearch search;
  Lcg rng{7};
  // Entry 4200 is the one that gets kingfisher42, which the page below queries, so that query has
  // its target only when there are more than 4200 entries.
  for (int i = 0; i < entries; ++i) {
    std::string text = "<p>";
    while (text.size() < 260) {
      // The 24 must not exceed the number of words in kWords, or the index would run past the
      // array. About one word in nine ends a paragraph.
      text += kWords[rng.next() % 24];
      text += rng.next() % 9 == 0 ? ".</p><p>" : " ";
    }
    // One word of its own in every hundredth entry: a query that finds few.
    if (i % 100 == 0) text += " kingfisher" + std::to_string(i / 100);
    // The day stays within 28, so it exists in every month. Entry 45, for example, links to
    // 200811.html#e45 and is dated 2005-10-18 at 12:00.
    search.add("Entry " + std::to_string(i) + " " + kWords[rng.next() % 24],
               "2008" + std::to_string(10 + i % 2) + ".html#e" + std::to_string(i),
               {2000 + i % 20, 1 + i % 12, 1 + i % 28, 12, 0, 0}, text);
  }
  Write(work / PagePlan("", ".html", ArchiveMode::Monthly).searchIndex(), search.indexScript());
  Write(work / PagePlan::searchScript(), std::string(LunrScript()));
  // The start is stamped before the search body is parsed and compared by the script after it, so
  // "page ready" covers what the body does in between. Dispatching an event runs its listeners
  // before returning, so the second clock reading comes after them. Clearing the box stays outside
  // the timed span. Of the 15 sorted times, index 7 is the median and 14 the worst.
  Write(work / "search.html",
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Search</title></head><body>"
        "<script>window.larkBenchStart = performance.now();</script>" +
            SiteSearch::PageBody(PagePlan("", ".html", ArchiveMode::Monthly).searchIndex()) +
            "<pre id=\"bench\"></pre><script>\n"
            "(function () {\n"
            "  var out = document.getElementById('bench');\n"
            "  out.textContent += 'page ready ' + (performance.now() - window.larkBenchStart).toFixed(1) + ' ms\\n';\n"
            "  var box = document.getElementById('larksearch');\n"
            "  var list = document.getElementById('larksearchresults');\n"
            "  ['river', 'warbler heron', 'kingfisher42', 'morning coffee train', 'garden'].forEach(function (q) {\n"
            "    var times = [];\n"
            "    for (var round = 0; round < 15; round++) {\n"
            "      box.value = '';\n"
            "      box.dispatchEvent(new Event('input'));\n"
            "      var start = performance.now();\n"
            "      box.value = q;\n"
            "      box.dispatchEvent(new Event('input'));\n"
            "      times.push(performance.now() - start);\n"
            "    }\n"
            "    times.sort(function (a, b) { return a - b; });\n"
            "    out.textContent += 'query \"' + q + '\" ' + list.children.length + ' shown, median ' +\n"
            "        times[7].toFixed(2) + ' ms, worst ' + times[14].toFixed(2) + ' ms\\n';\n"
            "  });\n"
            "})();\n"
            "</script></body></html>");

  // Chromium refuses to start as root with its sandbox on.
  const std::string sandbox = ::geteuid() == 0 ? "--no-sandbox " : "";
  const fs::path dom = work / "dom.txt";
  // --dump-dom prints the document after its scripts have run, so the figures they wrote into the
  // page come out as text. The profile lies in the work folder, apart from the user's own, and the
  // single quotes keep a path with spaces in one piece.
  const std::string command =
      "chromium --headless " + sandbox + "--disable-gpu --disable-background-networking "
      "--disable-component-update --disable-sync --no-first-run --allow-file-access-from-files "
      "--user-data-dir='" + (work / "profile").string() + "' --dump-dom 'file://" +
      (work / "search.html").string() + "' >'" + dom.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "chromium did not run: %s\n", command.c_str());
    return 1;
  }
  std::ifstream in(dom);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  const std::size_t at = page.find("<pre id=\"bench\">");
  if (at == std::string::npos) {
    std::fprintf(stderr, "no figures in %s\n", dom.string().c_str());
    return 1;
  }
  // The opening tag searched for above is 16 characters long. The text after it already ends in a
  // newline, so the format below adds none.
  const std::size_t from = at + 16;
  std::printf("%d entries, index %s: %zu bytes\n%s", entries, PagePlan("", ".html", ArchiveMode::Monthly).searchIndex(),
              static_cast<std::size_t>(fs::file_size(work / PagePlan("", ".html", ArchiveMode::Monthly).searchIndex())),
              page.substr(from, page.find("</pre>", from) - from).c_str());
  return 0;
}
