// The variable passes and the command pass.
//
// Design note on the variable passes. Their meaning is a fixed list of steps, each
// replacing every occurrence of one name in the text that the steps before left. Done
// that way a page costs (steps x length); here one left-to-right scan gives the same
// text. It rests on three facts:
//  - A name is "[%" + body + "%]" with a body of letters, digits and dots, so two
//    occurrences in one text never overlap, and an occurrence starts at the last "["
//    before its end.
//  - An occurrence of step k's name is replaced exactly when all its characters were
//    next to each other before step k ran. Every character carries the step at which
//    it was put next to its left neighbour (0 for the original text, k for a value
//    put in by step k, or the step that removed what stood between); an occurrence
//    that formed at step T is replaced by step k if and only if T < k.
//  - Text inserted by step k can only be touched by later steps, so replacing inside
//    a value recurses at most once per step.
// The scan keeps, for each "[" that may still open a name, where it stands in the
// output and the latest step at which the characters after it came together. Only
// those need tracking; the rest of the text is copied in bulk.
//
// Every character of the output is put there by one of the scan's two appends, so the
// size limit is checked there, before the memory is taken: the output never holds more
// than kMaxPageBytes. The count of names replaced inside values bounds the time.
//
// Of a run of "[" that may open names, only the last few can: an older "[" completes a
// name only after every newer one has completed and been replaced, and each of those
// completions needs a later step than the one before it (its text formed when the
// newer value went in). So no more "[" than the pass has steps are ever useful, and
// the scan keeps no more than that: a page of brackets costs no memory of its own.
#include "templates/expand.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <unordered_map>

#include "templates/package.h"
#include "base/text.h"

namespace lark {

namespace {

// ---- Variable tables ------------------------------------------------------------------

}  // namespace

const std::vector<std::string>& HeadAndFeedVariables() {
  static const std::vector<std::string> names = {
      "thispage.head.tags", "thispage.canonical.href", "linkto.feeds.head",
      "linkto.atom.href",   "linkto.jsonfeed.href",    "linkto.search.href"};
  return names;
}

namespace {

const std::vector<std::string>& EntryNames() {
  static const std::vector<std::string> names = {
      "[%entry.text.css%]",          "[%entry.date.css%]",
      "[%entry.date.words.css%]",    "[%entry.title.css%]",
      "[%entry.url.related.css%]",   "[%entry.sidebar.css%]",
      "[%entry.text%]",              "[%entry.date%]",
      "[%entry.date.words%]",        "[%entry.title%]",
      "[%entry.url.related%]",       "[%entry.id%]",
      "[%entry.metatag.keywords%]",  "[%entry.metatag.description%]",
      "[%entry.teaser%]",            "[%entry.sidebar%]",
      "[%entry.custom.field.1%]",    "[%entry.custom.field.2%]",
      "[%entry.custom.title.1%]",    "[%entry.custom.title.2%]",
      "[%entry.permalink.href%]",    "[%entry.attachfile%]",
      "[%entry.attachfile.href%]",
  };
  return names;
}

std::string MakeValue(const ValueParts& v) {
  std::string s(v.prefix);
  if (v.strip)
    s += StripLinkClasses(v.body);
  else
    s += v.body;
  s += v.suffix;
  return s;
}

// A value is made of up to three pieces, the middle one perhaps stripped of its link
// classes: so a page made from compiled slices can check and append it where it stands.
ValueParts Span(std::string_view open, const std::string& value) {
  return {open, value, "</span>", false};
}
ValueParts Plain(const std::string& value) { return {{}, value, {}, false}; }
ValueParts Stripped(const std::string& value) { return {{}, value, {}, true}; }

constexpr std::string_view kEntryTextSpan = "<span class=\"entrytext\">";
constexpr std::string_view kEntryDateSpan = "<span class=\"entrydate\">";
constexpr std::string_view kEntryTitleSpan = "<span class=\"entrytitle\">";

// The value of entry step i + 1.
ValueParts EntryParts(std::size_t i, const templateEntryVars& e) {
  switch (i) {
    case 0: return Span(kEntryTextSpan, e.text);
    case 1: return Span(kEntryDateSpan, e.date);
    case 2: return Span(kEntryDateSpan, e.dateWords);
    case 3: return Span(kEntryTitleSpan, e.title);
    case 4: return Plain(e.urlRelated);
    case 5: return Span(kEntryTextSpan, e.sidebar);
    case 6: return Plain(e.text);
    case 7: return Plain(e.date);
    case 8: return Plain(e.dateWords);
    case 9: return Plain(e.title);
    case 10: return Plain(e.urlRelated);
    case 11: return Plain(e.id);
    case 12: return Plain(e.keywords);
    case 13: return Plain(e.metaDescription);
    case 14: return Plain(e.teaser);
    case 15: return Plain(e.sidebar);
    case 16: return Plain(e.customField1);
    case 17: return Plain(e.customField2);
    case 18: return Plain(e.customTitle1);
    case 19: return Plain(e.customTitle2);
    case 20: return Plain(e.permalinkHref);
    default: return {};  // the two attached-file variables
  }
}

std::string EntryValue(std::size_t i, const templateEntryVars& e) {
  return MakeValue(EntryParts(i, e));
}

std::vector<std::string> EntryValues(const templateEntryVars& e) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < EntryNames().size(); ++i) v.push_back(EntryValue(i, e));
  return v;
}

const std::vector<std::string>& PageNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {
        "[%thispage.title%]",
        "[%thispage.title.css%]",
        "[%thispage.menutree%]",
        "[%thispage.menutree.css%]",
        "[%linkto.prior.month%]",
        "[%linkto.prior.month.href%]",
        "[%linkto.next.month%]",
        "[%linkto.next.month.href%]",
        "[%linkto.parent.by.month%]",
        "[%linkto.parent.by.month.href%]",
        "[%linkto.prior%]",
        "[%linkto.prior.css%]",
        "[%linkto.prior.href%]",
        "[%linkto.next%]",
        "[%linkto.next.css%]",
        "[%linkto.next.href%]",
        "[%linkto.parent%]",
        "[%linkto.parent.css%]",
        "[%linkto.parent.href%]",
        "[%category.title%]",
        "[%category.text%]",
        "[%linkto.parent.category%]",
        "[%ISHOMEPAGE%]",
        "[%ISINDEXPAGE%]",
        "[%ISENTRYPAGE%]",
        "[%ISARTICLEPAGE%]",
        "[%ISSTATICPAGE%]",
        "[%ISHIDDENPAGE%]",
        "[%thispage.metatag.keywords%]",
        "[%thispage.metatag.description%]",
        "[%mainpage.title%]",
        "[%mainpage.title.css%]",
        "[%mainpage.url%]",
        "[%mainpage.url.css%]",
        "[%mainpage.about%]",
        "[%mainpage.about.css%]",
        "[%links.by.month.column%]",
        "[%links.by.month.column.css%]",
        "[%links.by.month.row%]",
        "[%links.by.month.row.css%]",
        "[%links.static.column%]",
        "[%links.static.column.css%]",
        "[%links.static.row%]",
        "[%links.static.row.css%]",
        "[%links.navbar.column%]",
        "[%links.navbar.row%]",
        "[%links.articles.column%]",
        "[%links.articles.column.css%]",
        "[%links.articles.row%]",
        "[%links.articles.row.css%]",
        "[%linkto.parent.site%]",
        "[%linkto.parent.site.css%]",
        "[%linkto.index.mainpage%]",
        "[%linkto.index.mainpage.css%]",
        "[%linkto.index.mainpage.href%]",
        "[%linkto.index.articles%]",
        "[%linkto.index.articles.css%]",
        "[%linkto.index.articles.href%]",
        "[%linkto.index.by.month%]",
        "[%linkto.index.by.month.css%]",
        "[%linkto.index.by.month.href%]",
        "[%linkto.rss20.href%]",
        "[%linkto.rss091.href%]",
    };
    for (int i = 1; i <= 10; ++i) n.push_back("[%custom.tag." + std::to_string(i) + "%]");
    for (const char* s : {"[%linkto.index.category%]", "[%links.by.category.column%]",
                          "[%links.by.category.row%]", "[%linkto.index.category.css%]",
                          "[%links.by.category.column.css%]", "[%links.by.category.row.css%]",
                          "[%linkto.index.recententries%]",
                          "[%linkto.index.recententries.css%]",
                          "[%linkto.index.recententries.href%]"})
      n.push_back(s);
    for (const std::string& name : HeadAndFeedVariables()) n.push_back("[%" + name + "%]");
    return n;
  }();
  return names;
}

// The value of page step i + 1. Computed one at a time, so that a page pays only for
// the variables it shows: the site's lists grow with the blog, and copying (or
// stripping) every one of them for every page would make a run quadratic.
ValueParts PageParts(std::size_t i, const templatePageVars& p, const templateGlobalVars& g) {
  auto flag = [&](int kind) {
    return ValueParts{{}, p.pageKind == kind ? "TRUE" : "", {}, false};
  };
  if (i >= 63 && i < 73) return Plain(g.customTags[i - 63]);
  switch (i) {
    case 0: return Plain(p.title);
    case 1: return Span("<span class=\"pagetitle\">", p.title);
    case 2: return Stripped(p.menuTree);
    case 3: return Plain(p.menuTree);
    case 4: return Plain(p.priorLink);
    case 5: return Plain(p.priorHref);
    case 6: return Plain(p.nextLink);
    case 7: return Plain(p.nextHref);
    case 8: return Plain(p.parentLink);
    case 9: return Plain(p.parentHref);
    case 10: return Stripped(p.priorLink);
    case 11: return Plain(p.priorLink);
    case 12: return Plain(p.priorHref);
    case 13: return Stripped(p.nextLink);
    case 14: return Plain(p.nextLink);
    case 15: return Plain(p.nextHref);
    case 16: return Stripped(p.parentLink);
    case 17: return Plain(p.parentLink);
    case 18: return Plain(p.parentHref);
    case 19: case 20: case 21: return {};
    case 22: return flag(kPageKindHome);
    case 23: return flag(kPageKindIndex);
    case 24: return flag(kPageKindEntry);
    case 25: return flag(kPageKindArticle);
    case 26: return flag(kPageKindStatic);
    case 27: return flag(kPageKindHidden);
    case 28: return Plain(p.metaKeywords);
    case 29: return Plain(p.metaDescription);
    case 30: return Plain(g.blogTitle);
    case 31: return Span("<span class=\"maintitle\">", g.blogTitle);
    case 32: return Plain(g.blogUrl);
    case 33: return Span("<span class=\"mainurl\">", g.blogUrl);
    case 34: return Plain(g.about);
    case 35: return Span("<span class=\"mainabout\">", g.about);
    case 36: return Stripped(g.monthLinksColumn);
    case 37: return Plain(g.monthLinksColumn);
    case 38: return Stripped(g.monthLinksRow);
    case 39: return Plain(g.monthLinksRow);
    case 40: return Stripped(g.staticLinksColumn);
    case 41: return Plain(g.staticLinksColumn);
    case 42: return Stripped(g.staticLinksRow);
    case 43: return Plain(g.staticLinksRow);
    case 44: return Plain(g.navbarColumn);
    case 45: return Plain(g.navbarRow);
    case 46: return Stripped(g.articleLinksColumn);
    case 47: return Plain(g.articleLinksColumn);
    case 48: return Stripped(g.articleLinksRow);
    case 49: return Plain(g.articleLinksRow);
    case 50: return Stripped(g.parentSiteLink);
    case 51: return Plain(g.parentSiteLink);
    case 52: return Stripped(g.indexLink);
    case 53: return Plain(g.indexLink);
    case 54: return Plain(g.indexHref);
    case 55: return Stripped(g.articleIndexLink);
    case 56: return Plain(g.articleIndexLink);
    case 57: return Plain(g.articleIndexHref);
    case 58: return Stripped(g.monthIndexLink);
    case 59: return Plain(g.monthIndexLink);
    case 60: return Plain(g.monthIndexHref);
    case 61: return Plain(g.rss20Href);
    case 62: return Plain(g.rss091Href);
    case 73: return Stripped(g.categoryIndexLink);
    case 74: return Stripped(g.categoryLinksColumn);
    case 75: return Stripped(g.categoryLinksRow);
    case 76: return Plain(g.categoryIndexLink);
    case 77: return Plain(g.categoryLinksColumn);
    case 78: return Plain(g.categoryLinksRow);
    case 79: return Stripped(g.recentLink);
    case 80: return Plain(g.recentLink);
    case 81: return Plain(g.recentHref);
    case 82: return Plain(p.headTags);
    case 83: return Plain(p.canonicalHref);
    case 84: return Plain(g.feedHeadLinks);
    case 85: return Plain(g.atomHref);
    case 86: return Plain(g.jsonFeedHref);
    case 87: return Plain(g.searchHref);
    default: return {};
  }
}

std::string PageValue(std::size_t i, const templatePageVars& p, const templateGlobalVars& g) {
  return MakeValue(PageParts(i, p, g));
}

std::vector<std::string> PageValues(const templatePageVars& p, const templateGlobalVars& g) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < PageNames().size(); ++i) v.push_back(PageValue(i, p, g));
  return v;
}

// The values of one pass by step, each made when the scan first needs it and then kept.
// Elements never move once made, so the scan may hold a view of one while it makes
// another.
class StepValues {
 public:
  StepValues(std::size_t count, std::function<std::string(std::size_t)> make)
      : cache_(count), make_(std::move(make)) {}
  const std::string& operator[](std::size_t i) {
    if (!cache_[i]) cache_[i] = make_(i);
    return *cache_[i];
  }

 private:
  std::vector<std::optional<std::string>> cache_;
  std::function<std::string(std::size_t)> make_;
};

// ---- The scan -----------------------------------------------------------------------

// The names of one pass, looked up by body; each maps to its step (1-based).
class NameTable {
 public:
  explicit NameTable(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string_view body(names[i]);
      body = body.substr(2, body.size() - 4);
      steps_.emplace(body, static_cast<int>(i + 1));
      longest_ = std::max(longest_, body.size());
      for (char c : body) bodyChar_[static_cast<unsigned char>(c)] = true;
    }
  }
  int step(std::string_view body) const {
    auto it = steps_.find(body);
    return it == steps_.end() ? 0 : it->second;
  }
  bool isBodyChar(char c) const { return bodyChar_[static_cast<unsigned char>(c)]; }
  std::size_t longest() const { return longest_; }
  std::size_t size() const { return steps_.size(); }

 private:
  std::unordered_map<std::string_view, int> steps_;
  std::array<bool, 256> bodyChar_{};
  std::size_t longest_ = 0;
};

class Substituter {
 public:
  Substituter(const NameTable& names, StepValues& values, std::string& out)
      : names_(names), values_(values), out_(out) {}

  void run(std::string_view text) {
    pendingJoin_ = 0;
    feed(text, 0);
    open_.clear();
  }

 private:
  // A "[" that may still open a name.
  struct Open {
    std::size_t start;    // its place in the output
    int state;            // 0: "[", 1: "[%" + body so far, 2: "[%" body "%"
    std::size_t bodyLen;
    int formed;           // latest step at which its characters came together
    int bracketJoin;      // when the "[" came next to its left neighbour
  };

  void feed(std::string_view chunk, int time) {
    std::size_t i = 0;
    const std::size_t n = chunk.size();
    while (i < n) {
      if (open_.empty()) {
        std::size_t j = chunk.find('[', i);
        if (j == std::string_view::npos) j = n;
        if (j > i) {
          roomFor(j - i);
          out_.append(chunk.data() + i, j - i);
          pendingJoin_ = time;
          i = j;
          continue;
        }
      }
      roomFor(1);
      const char c = chunk[i++];
      const int join = std::max(pendingJoin_, time);
      pendingJoin_ = time;
      if (c == '[') {
        if (open_.size() >= 2 * names_.size()) forgetOldestOpens();
        open_.push_back({out_.size(), 0, 0, time, join});
        out_.push_back(c);
        continue;
      }
      out_.push_back(c);
      Open& o = open_.back();
      o.formed = std::max(o.formed, join);
      switch (o.state) {
        case 0:
          if (c == '%') o.state = 1;
          else open_.clear();
          break;
        case 1:
          if (c == '%') o.state = 2;
          else if (!names_.isBodyChar(c) || ++o.bodyLen > names_.longest()) open_.clear();
          break;
        default:
          if (c == ']') complete();
          else open_.clear();
          break;
      }
    }
  }

  // Keeps the newest names_.size() entries, in one move for that many pushes.
  void forgetOldestOpens() {
    open_.erase(open_.begin(), open_.end() - static_cast<std::ptrdiff_t>(names_.size()));
  }

  void roomFor(std::size_t n) const {
    if (n > kMaxPageBytes || out_.size() > kMaxPageBytes - n) throw PageTooLarge();
  }

  // The output ends with "[%" body "%]": replace it if it is a name whose step has not
  // yet passed when it formed. Otherwise it stays for good, and so does every "[" before.
  void complete() {
    const Open o = open_.back();
    const int step = names_.step(std::string_view(out_).substr(o.start + 2, o.bodyLen));
    if (step == 0 || o.formed >= step) {
      open_.clear();
      return;
    }
    // A name that values put together (formed after the pass began) is a variable put in
    // by another: counted, so that copies of copies cannot keep the scan busy for ever
    // on values that add nothing.
    if (o.formed > 0 && ++nested_ > kMaxNestedNames) throw PageTooLarge();
    open_.pop_back();
    out_.resize(o.start);
    pendingJoin_ = std::max(o.bracketJoin, step);
    feed(values_[static_cast<std::size_t>(step - 1)], step);
  }

  const NameTable& names_;
  StepValues& values_;
  std::string& out_;
  std::vector<Open> open_;
  int pendingJoin_ = 0;
  std::size_t nested_ = 0;
};

const NameTable& EntryTable() {
  static const NameTable table(EntryNames());
  return table;
}

const NameTable& PageTable() {
  static const NameTable table(PageNames());
  return table;
}

void AppendEntryPass(std::string& out, std::string_view text, const templateEntryVars& entry) {
  StepValues values(EntryNames().size(),
                    [&](std::size_t i) { return EntryValue(i, entry); });
  Substituter(EntryTable(), values, out).run(text);
}

void ReplaceAllInPlace(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = text.find(from);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t last = 0;
  for (; pos != std::string::npos; pos = text.find(from, last)) {
    out.append(text, last, pos - last);
    out.append(to);
    last = pos + from.size();
  }
  out.append(text, last, std::string::npos);
  text.swap(out);
}

// One sweep: every outermost command is evaluated; its result goes in unevaluated.
std::string Sweep(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t pos = 0;
  const std::size_t n = in.size();
  while (true) {
    std::size_t open = in.find("[%", pos);
    if (open == std::string_view::npos) {
      out.append(in.substr(pos));
      break;
    }
    out.append(in.substr(pos, open - pos));
    // Both "[%" and "%]" hold a "%", so the scan jumps from one "%" to the next: a "%"
    // at k opens a command if "[" stands before it (inside this command's text) and
    // closes one if "]" follows it, the opening counted first.
    std::size_t j = n;
    int depth = 1;
    for (std::size_t from = open + 2; from < n;) {
      const void* hit = std::memchr(in.data() + from, '%', n - from);
      if (hit == nullptr) break;
      const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(hit) - in.data());
      if (k > open + 2 && in[k - 1] == '[') ++depth;
      if (k + 1 < n && in[k + 1] == ']' && --depth == 0) {
        j = k;
        break;
      }
      from = k + 1;
    }
    // Without its closing "%]" the command takes the whole rest of the text.
    const bool closed = j < n;
    std::string_view content = in.substr(open + 2, (closed ? j : n) - (open + 2));
    std::size_t split = content.find("~~");
    std::string_view keyword = content.substr(0, split);
    std::string_view argument =
        split == std::string_view::npos ? std::string_view{} : content.substr(split + 2);
    out.append(EvaluateCommand(keyword, argument));
    if (!closed) break;
    pos = j + 2;
  }
  return out;
}

const NameTable& TableOf(Pass pass) { return pass == Pass::Entry ? EntryTable() : PageTable(); }

}  // namespace

int NameStep(Pass pass, std::string_view body) { return TableOf(pass).step(body); }
bool IsNameBodyChar(Pass pass, char c) { return TableOf(pass).isBodyChar(c); }
std::size_t LongestNameBody(Pass pass) { return TableOf(pass).longest(); }

ValueParts EntryStepValue(int step, const templateEntryVars& entry) {
  return EntryParts(static_cast<std::size_t>(step - 1), entry);
}

ValueParts PageStepValue(int step, const templatePageVars& page, const templateGlobalVars& site) {
  return PageParts(static_cast<std::size_t>(step - 1), page, site);
}

VariableSteps EntryVariableSteps(const templateEntryVars& entry) {
  VariableSteps steps;
  std::vector<std::string> values = EntryValues(entry);
  for (std::size_t i = 0; i < values.size(); ++i)
    steps.emplace_back(EntryNames()[i], std::move(values[i]));
  return steps;
}

VariableSteps PageVariableSteps(const templatePageVars& page, const templateGlobalVars& site) {
  VariableSteps steps;
  std::vector<std::string> values = PageValues(page, site);
  for (std::size_t i = 0; i < values.size(); ++i)
    steps.emplace_back(PageNames()[i], std::move(values[i]));
  return steps;
}

std::string SubstituteEntryVariables(std::string_view text, const templateEntryVars& entry) {
  std::string out;
  out.reserve(text.size());
  AppendEntryPass(out, text, entry);
  return out;
}

void AppendSlice(std::string& page, const TemplatePackage& package, int templateNo,
                 int sliceNo, const templateEntryVars& entry) {
  AppendEntryPass(page, package.slice(templateNo, sliceNo), entry);
}

std::string ExpandSlice(const TemplatePackage& package, int templateNo,
                        std::string_view pageText, int sliceNo,
                        const templateEntryVars& entry) {
  std::string out(pageText);
  AppendSlice(out, package, templateNo, sliceNo, entry);
  return out;
}

std::string SubstitutePageVariables(std::string_view text, const templatePageVars& page,
                                    const templateGlobalVars& site) {
  StepValues values(PageNames().size(),
                    [&](std::size_t i) { return PageValue(i, page, site); });
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  Substituter(PageTable(), values, out).run(text);
  return out;
}

namespace {

std::string ResolveCommandsIn(std::string s, int randomNumber) {
  ReplaceAllInPlace(s, "[%RANDOM%]", std::to_string(randomNumber));
  // A sweep gives a text without any "[%" back unchanged; most pages need only one.
  for (int sweep = 0; sweep < 2 && s.find("[%") != std::string::npos; ++sweep) s = Sweep(s);
  ReplaceAllInPlace(s, "**[**%", "[%");
  ReplaceAllInPlace(s, "**%**]", "%]");
  return s;
}

}  // namespace

std::string ResolveCommandsWith(std::string_view text, int randomNumber) {
  return ResolveCommandsIn(std::string(text), randomNumber);
}

std::string ResolveCommands(std::string text) {
  // Every step of the pass looks for "[%" (a command, RANDOM among them) or "**" (the
  // escapes): a page with neither, as most are, comes back as it is after two looks
  // instead of five.
  if (text.find("[%") == std::string::npos && text.find("**") == std::string::npos) return text;
  // Draw only when a page asks for it: the draw itself is the costly part.
  const bool random = text.find("[%RANDOM%]") != std::string::npos;
  return ResolveCommandsIn(std::move(text), random ? DrawRandomNumber() : 0);
}

std::string EvaluateCommand(std::string_view keyword, std::string_view argument) {
  std::string_view value = argument, text;
  if (std::size_t split = argument.find("~~"); split != std::string_view::npos) {
    value = TrimView(argument.substr(0, split));
    text = TrimView(argument.substr(split + 2));
  }
  if (EqualsNoCase(keyword, "IFNOTBLANK")) return value.empty() ? std::string() : std::string(text);
  if (EqualsNoCase(keyword, "IFBLANK")) return value.empty() ? std::string(text) : std::string();
  return {};
}

std::string StripLinkClasses(std::string_view text) {
  std::string s(text);
  ReplaceAllInPlace(s, "\" class=\"entrylink\">", "\">");
  ReplaceAllInPlace(s, "\" class=\"menulink\">", "\">");
  return s;
}

int DrawRandomNumber() {
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> dist(0, 999998);
  return dist(engine);
}

}  // namespace lark
