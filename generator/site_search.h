// A search of the site that needs no server: a compact index of the entries a reader can
// reach (title, address, date, summary) as a script, lunr.js (Debian's libjs-lunr, built
// into the program), and a search page that builds lunr's index in the browser and shows
// what matches as the reader types, or what the page's address asks for (?q=words).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"

namespace lark {

// lunr.min.js as the build found it.
std::string_view LunrScript();

class SiteSearch {
 public:
  // Its files are named by PagePlan: searchPage, searchIndex, searchScript.

  // Which entries it finds is a column of generator/entry_kinds.h.

  // text is the entry's as its page shows it (formatted); its summary is what the search
  // reads besides the title.
  void add(std::string_view title, std::string address, const DateTime& date,
           std::string_view text);

  // "window.larkSearchDocs = [...];", newest entry first, UTF-8.
  std::string indexScript() const;
  // The search page's body: the form, the list of results and the scripts.
  static std::string PageBody(const std::string& indexAddress);

 private:
  struct Doc {
    std::string title, address, date, summary;
  };
  std::vector<Doc> docs_;
};

}  // namespace lark
