// Variable substitution and command resolution on arbitrary template text and values.
//
// The two variable passes are one scan whose meaning is a list of whole-text
// replacements in a fixed order; the target holds the scan to that meaning, computed
// the plain way. Values may hold names of later steps, so a page can grow as a power of
// its input; inputs whose plain result would pass a quarter megabyte are left out, so
// that the comparison stays quick. The command pass never makes a text longer, and
// leaves a text without commands or escapes as it is.
//
// Input: pieces separated by NUL bytes. The first is the template text; the second sets
// the page kind (its first byte) and the random number (the next three); the rest are
// values, in the order of ValueFields below, starting with the custom tags.
#include <algorithm>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "templates/expand.h"
#include "templates/package.h"

namespace lark {
namespace {

constexpr std::size_t kLongestPlainResult = std::size_t{1} << 18;

struct Values {
  templateEntryVars entry;
  templatePageVars page;
  templateGlobalVars site;
  int random = 0;
};

std::vector<std::string*> ValueFields(Values& v) {
  std::vector<std::string*> fields;
  for (std::string& tag : v.site.customTags) fields.push_back(&tag);
  templatePageVars& p = v.page;
  for (std::string* f : {&p.title, &p.menuTree, &p.priorLink, &p.priorHref, &p.nextLink,
                         &p.nextHref, &p.parentLink, &p.parentHref, &p.metaKeywords,
                         &p.metaDescription})
    fields.push_back(f);
  templateEntryVars& e = v.entry;
  for (std::string* f : {&e.id, &e.title, &e.date, &e.dateWords, &e.text, &e.urlRelated,
                         &e.teaser, &e.keywords, &e.sidebar, &e.customField1, &e.customField2,
                         &e.customTitle1, &e.customTitle2, &e.metaDescription,
                         &e.permalinkHref})
    fields.push_back(f);
  templateGlobalVars& g = v.site;
  for (std::string* f :
       {&g.blogTitle, &g.blogUrl, &g.about, &g.monthLinksColumn, &g.monthLinksRow,
        &g.staticLinksColumn, &g.staticLinksRow, &g.navbarColumn, &g.navbarRow,
        &g.articleLinksColumn, &g.articleLinksRow, &g.parentSiteLink, &g.indexLink,
        &g.indexHref, &g.articleIndexLink, &g.articleIndexHref, &g.monthIndexLink,
        &g.monthIndexHref, &g.rss20Href, &g.rss091Href, &g.categoryIndexLink,
        &g.categoryLinksColumn, &g.categoryLinksRow, &g.recentLink, &g.recentHref})
    fields.push_back(f);
  return fields;
}

Values ReadValues(const std::vector<std::string_view>& parts) {
  Values v;
  if (parts.size() > 1) {
    const std::string_view control = parts[1];
    auto byte = [&](std::size_t i) -> int {
      return i < control.size() ? static_cast<unsigned char>(control[i]) : 0;
    };
    v.page.pageKind = byte(0) % 9;
    v.random = (byte(1) << 16 | byte(2) << 8 | byte(3)) % 999999;
  }
  std::vector<std::string*> fields = ValueFields(v);
  for (std::size_t i = 2; i < parts.size() && i - 2 < fields.size(); ++i)
    *fields[i - 2] = parts[i];
  return v;
}

// Every occurrence of `from`, left to right, without looking into what was put in;
// nullopt as soon as the result passes the limit.
std::optional<std::string> ReplaceAll(const std::string& text, const std::string& from,
                                      const std::string& to) {
  std::string out;
  std::size_t last = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, last)) {
    out.append(text, last, at - last);
    out += to;
    last = at + from.size();
    if (out.size() > kLongestPlainResult) return std::nullopt;
  }
  out.append(text, last, std::string::npos);
  if (out.size() > kLongestPlainResult) return std::nullopt;
  return out;
}

std::optional<std::string> OrderedReplacements(std::string text, const VariableSteps& steps) {
  for (const auto& [name, value] : steps) {
    std::optional<std::string> next = ReplaceAll(text, name, value);
    if (!next) return std::nullopt;
    text = std::move(*next);
  }
  return text;
}

void CheckCommands(const std::string& text, int random) {
  const std::string done = ResolveCommandsWith(text, random);
  LARK_FUZZ_CHECK(done.size() <= text.size());
  if (text.find("[%") == std::string::npos && text.find("**") == std::string::npos)
    LARK_FUZZ_CHECK(done == text);
}

// "value~~text": of the two tests on one value, exactly one shows the text (when there
// is any text beyond spaces and control characters); without "~~" neither shows anything.
void CheckCommandPair(std::string_view argument) {
  const std::string blank = EvaluateCommand("IfBlank", argument);
  const std::string notBlank = EvaluateCommand("IFNOTBLANK", argument);
  const std::size_t split = argument.find("~~");
  if (split == std::string_view::npos) {
    LARK_FUZZ_CHECK(blank.empty() && notBlank.empty());
    return;
  }
  const std::string_view text = argument.substr(split + 2);
  const bool hasText = std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) > ' ';
  });
  LARK_FUZZ_CHECK(blank.empty() + notBlank.empty() == (hasText ? 1 : 2));
  LARK_FUZZ_CHECK(blank.size() + notBlank.size() <= text.size());
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::vector<std::string_view> parts = fuzz::SplitAt(fuzz::AsText(data, size), '\0');
  const std::string text(parts[0]);
  const Values v = ReadValues(parts);

  const std::optional<std::string> plainEntry = OrderedReplacements(text, EntryVariableSteps(v.entry));
  if (!plainEntry) return 0;
  const std::string afterEntry = SubstituteEntryVariables(text, v.entry);
  LARK_FUZZ_CHECK(afterEntry == *plainEntry);

  // A slice is appended to the page so far without touching it: a name cannot form
  // across the join.
  TemplatePackage package;
  package.tables[kDefaultLayout - 1][kStartOfPage] = text;
  const std::string& before = v.entry.sidebar;
  LARK_FUZZ_CHECK(ExpandSlice(package, kDefaultLayout, before, kStartOfPage, v.entry) ==
                  before + afterEntry);

  const std::optional<std::string> plainPage =
      OrderedReplacements(afterEntry, PageVariableSteps(v.page, v.site));
  if (!plainPage) return 0;
  const std::string afterPage = SubstitutePageVariables(afterEntry, v.page, v.site);
  LARK_FUZZ_CHECK(afterPage == *plainPage);

  CheckCommands(afterPage, v.random);
  CheckCommands(text, v.random);
  CheckCommandPair(text);
  return 0;
}
