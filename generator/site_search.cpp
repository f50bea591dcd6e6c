/*
 * Collects the entries a search should find, writes them out as a JavaScript array, and supplies
 * the page body whose inline script feeds that array to lunr in the browser. The scripts on the
 * page depend on their order: the library defines lunr, the index script sets
 * window.larkSearchDocs, and the inline script uses both. A hit's reference is the record's
 * position in the array, so titles, addresses and dates are looked up there and not in lunr's
 * index. Records are kept unescaped and are escaped only while indexScript writes them.
 */
#include "generator/site_search.h"

#include "generator/page_plan.h"

#include <cstdio>

#include "base/text.h"
#include "generator/entry_text.h"
#include "generator/feed_text.h"
#include "store/blog_rec.h"

namespace lark {

std::string_view LunrScriptData();  // made by the build from libjs-lunr

std::string_view LunrScript() { return LunrScriptData(); }

// Only the summary of text is kept, so a word that the summary leaves out cannot be found. The
// address is stored as given and encoded when the index is written.
void SiteSearch::add(std::string_view title, std::string address, const DateTime& date,
                     std::string_view text) {
  // A four-digit year needs ten characters and the terminator, as in 2024-03-09; snprintf cuts
  // whatever would not fit in the 16.
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year, date.month, date.day);
  docs_.push_back({Trim(std::string(title)), std::move(address), day, SummarizeText(text)});
}

// The keys t, u, d and s are the ones the script in PageBody reads, so the two must change
// together. Without entries the result is an empty array, still a valid script.
std::string SiteSearch::indexScript() const {
  std::string out = "window.larkSearchDocs = [";
  bool first = true;
  // Added oldest first, as the archive walk goes; the newest lead where scores tie.
  for (auto it = docs_.rbegin(); it != docs_.rend(); ++it) {
    // The separator is written before each record, so that no comma follows the last one.
    out += first ? "\n" : ",\n";
    first = false;
    // The address is encoded first and escaped last, since the escaping has to fit the final
    // characters of the string literal. The date needs none: add() built it from numbers and
    // hyphens.
    out += "{\"t\":\"" + EscapeJson(it->title) + "\",\"u\":\"" + EscapeJson(EncodeAddress(it->address)) +
           "\",\"d\":\"" + it->date + "\",\"s\":\"" + EscapeJson(it->summary) + "\"}";
  }
  out += "\n];\n";
  return out;
}

// Searching for "the garden" asks only for "garden"; "the" alone leaves no terms and reports 0
// entries found. The count covers all hits, while at most 100 are listed. An entry without a title
// shows its address as the link text.
std::string SiteSearch::PageBody(const std::string& indexAddress) {
  // Results are put in as text, never as markup: titles and summaries are the blog's own,
  // but the words searched for come from the address.
  return "<form class=\"search\" role=\"search\" method=\"get\">"
         "<label for=\"larksearch\">Search this site</label> "
         "<input type=\"search\" id=\"larksearch\" name=\"q\" autocomplete=\"off\">"
         "</form>\n"
         "<p id=\"larksearchcount\" aria-live=\"polite\"></p>\n"
         "<ol id=\"larksearchresults\"></ol>\n"
         "<script src=\"" + PagePlan::searchScript() + "\"></script>\n"
         "<script src=\"" + indexAddress + "\"></script>\n"
         "<script>\n"
         "(function () {\n"
         "  var docs = window.larkSearchDocs || [];\n"
         "  var index = lunr(function () {\n"
         "    this.ref('i');\n"
         "    this.field('t', {boost: 10});\n"
         "    this.field('s');\n"
         "    for (var i = 0; i < docs.length; i++) this.add({i: String(i), t: docs[i].t, s: docs[i].s});\n"
         "  });\n"
         "  var box = document.getElementById('larksearch');\n"
         "  var count = document.getElementById('larksearchcount');\n"
         "  var list = document.getElementById('larksearchresults');\n"
         "  function find(words) {\n"
         "    // Every word required, each stemmed as the index was; lunr's own query\n"
         "    // syntax is not offered, so nothing a reader types makes the search fail,\n"
         "    // and words too common to be indexed are left out of the question too.\n"
         "    var terms = lunr.tokenizer(words).map(function (t) { return t.toString(); })\n"
         "        .filter(function (t) { return lunr.stopWordFilter(t) !== undefined; });\n"
         "    if (!terms.length) return [];\n"
         "    return index.query(function (q) {\n"
         "      terms.forEach(function (term) {\n"
         "        q.term(term, {presence: lunr.Query.presence.REQUIRED});\n"
         "      });\n"
         "    });\n"
         "  }\n"
         "  function show() {\n"
         "    var words = box.value.trim();\n"
         "    list.textContent = '';\n"
         "    if (!words) { count.textContent = ''; return; }\n"
         "    var hits = find(words);\n"
         "    count.textContent = hits.length === 1 ? '1 entry found' : hits.length + ' entries found';\n"
         "    hits.slice(0, 100).forEach(function (hit) {\n"
         "      var d = docs[Number(hit.ref)];\n"
         "      var item = document.createElement('li');\n"
         "      var link = document.createElement('a');\n"
         "      link.href = d.u;\n"
         "      link.textContent = d.t || d.u;\n"
         "      item.appendChild(link);\n"
         "      item.appendChild(document.createTextNode(' (' + d.d + ') ' + d.s));\n"
         "      list.appendChild(item);\n"
         "    });\n"
         "  }\n"
         "  var asked = new URLSearchParams(window.location.search).get('q');\n"
         "  if (asked) box.value = asked;\n"
         "  box.addEventListener('input', show);\n"
         "  show();\n"
         "})();\n"
         "</script>\n";
}

}  // namespace lark
