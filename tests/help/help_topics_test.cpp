// The help the program carries: one document per index topic and no other, each one
// well-formed, its links leading to topics, and every caption it names in bold one
// that a window of the program shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help/contents_index.h"
#include "help/help_library.h"
#include "help/html_text.h"
#include "tests/support/temp_dir.h"

namespace lark::help {
namespace {

namespace fs = std::filesystem;

std::vector<ContentsEntry> Index() { return ParseContentsIndex(ContentsText()); }

TEST(HelpTopics, TheIndexHoldsTheNinetyThreeEntriesInOrder) {
  const auto entries = Index();
  ASSERT_EQ(entries.size(), 93u);
  EXPECT_EQ(entries.front(), (ContentsEntry{0, "Welcome", "WelcomeFull"}));
  EXPECT_EQ(entries[17], (ContentsEntry{3, "Add Entry - Meta Tags", "EntriesAddMetaTag"}));
  EXPECT_EQ(entries[60], (ContentsEntry{2, "Mark All as Published", "PublishMarkAllAsPub"}));
  EXPECT_EQ(entries[66], (ContentsEntry{0, "Templates", "PackageTemplates"}));
  EXPECT_EQ(entries.back(), (ContentsEntry{2, "Sample Code", "PackageSampleCodeSlice"}));
}

TEST(HelpTopics, EveryIndexTopicHasADocumentAndEveryDocumentIsInTheIndex) {
  std::set<std::string> indexed;
  for (const ContentsEntry& e : Index()) {
    ASSERT_FALSE(e.topic.empty()) << e.title;
    indexed.insert(TopicDocumentName(e.topic));
    EXPECT_TRUE(TopicDocument(TopicDocumentName(e.topic))) << "no document for " << e.topic;
  }
  for (const std::string& name : TopicDocumentNames())
    EXPECT_TRUE(indexed.count(name)) << "document " << name << " is in no index entry";
}

// Checks that the tags of a document open and close in order. Returns the first fault.
std::string TagFault(const std::string& doc) {
  static const std::set<std::string> kKnown = {"html", "head", "title", "body", "h1", "h2", "h3", "p",  "ul",
                                               "ol",   "li",   "table", "tr",   "th", "td", "b",  "i",  "code",
                                               "a",    "kbd",  "br"};
  std::vector<std::string> open;
  std::regex tag(R"(<(/?)([a-zA-Z0-9]+)([^>]*)>)");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    if (!kKnown.count(name)) return "unknown tag <" + name + ">";
    if (name == "br") continue;
    if ((*it)[1].length() == 0) {
      open.push_back(name);
    } else {
      if (open.empty() || open.back() != name) return "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
      open.pop_back();
    }
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  // Text must not hold a bare "<" or an "&" that starts no entity.
  std::string text = std::regex_replace(doc, tag, "");
  if (text.find('<') != std::string::npos || text.find('>') != std::string::npos) return "a bare < or > in the text";
  std::regex amp(R"(&(?!(amp|lt|gt|quot|nbsp|mdash|#[0-9]+|#x[0-9a-fA-F]+);))");
  if (std::regex_search(text, amp)) return "an & that starts no entity";
  return {};
}

TEST(HelpTopics, EveryDocumentIsWellFormedTitledAndLinksOnlyToTopics) {
  std::map<std::string, std::set<std::string>> titles;  // document name -> index titles
  std::set<std::string> topics;
  for (const ContentsEntry& e : Index()) {
    titles[TopicDocumentName(e.topic)].insert(e.title);
    topics.insert(e.topic);
  }
  std::regex link(R"(<a href="([^"]*)\")");
  for (const std::string& name : TopicDocumentNames()) {
    SCOPED_TRACE(name);
    const std::string doc(*TopicDocument(name));
    EXPECT_EQ(TagFault(doc), "");
    EXPECT_TRUE(titles[name].count(HtmlTitle(doc))) << "title " << HtmlTitle(doc);
    // Real help: the text says something beyond its heading.
    EXPECT_GT(HtmlToText(doc).size(), 120u);
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      ASSERT_EQ(target.rfind("topic:", 0), 0u) << target;
      EXPECT_TRUE(topics.count(target.substr(6))) << "link to unknown topic " << target;
    }
  }
}

// Every text the program's windows are written with: the string literals of their
// sources.
std::string WindowSources() {
  std::string all;
  const fs::path root = LARK_TEST_SOURCE_DIR;
  for (const char* dir : {"app", "editors", "options", "widgets", "store", "templates", "export", "update", "help"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& f : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = f.path().extension();
      if (f.path().string().find("/ui/") == std::string::npos && std::string(dir) != "app" &&
          std::string(dir) != "widgets")
        continue;
      if (ext == ".cpp" || ext == ".h") all += lark::test::ReadFileBytes(f.path());
    }
  }
  return all;
}

std::string DecodeEntities(std::string s) {
  for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::string(from).size(), to);
  return s;
}

TEST(HelpTopics, EveryCaptionInBoldIsOneTheProgramShows) {
  // Captions of windows written alongside this help (each a caption of the window
  // named): reviewed by hand against their descriptions, so that the help of a window
  // not merged yet is checked too.
  std::map<std::string, std::string> reviewed;
  std::istringstream list(lark::test::ReadFileBytes(fs::path(LARK_TEST_SOURCE_DIR) / "tests/help/reviewed_captions.txt"));
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    reviewed[line.substr(0, tab)] = line.substr(tab + 1);
  }
  const std::string sources = WindowSources();
  std::set<std::string> usedReviewed;
  std::regex bold(R"(<b>([^<]*)</b>)");
  for (const std::string& name : TopicDocumentNames()) {
    const std::string doc(*TopicDocument(name));
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), bold); it != std::sregex_iterator(); ++it) {
      const std::string caption = DecodeEntities((*it)[1]);
      if (sources.find("\"" + caption + "\"") != std::string::npos) continue;
      if (reviewed.count(caption)) {
        usedReviewed.insert(caption);
        continue;
      }
      ADD_FAILURE() << name << " names \"" << caption << "\", which no window shows";
    }
  }
  for (const auto& [caption, window] : reviewed)
    EXPECT_TRUE(usedReviewed.count(caption) || sources.find("\"" + caption + "\"") != std::string::npos)
        << "the reviewed caption \"" << caption << "\" (" << window << ") is named by no topic";
}

}  // namespace
}  // namespace lark::help
