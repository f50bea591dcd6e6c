// Command: history. The versions an entry's saves kept, one of them in full, or one of
// them restored as a save; and the removed entries that can still be brought back.
#include <algorithm>
#include <iomanip>

#include "base/clock.h"
#include "cli/cli_app.h"
#include "store/blog_db.h"
#include "store/entry_versions.h"

namespace lark::cli {

namespace {

// Eighteen digits always fit in an int64_t, whose largest value has nineteen, so stoll cannot
// throw. Signs and spaces fail the digit test, and "0" is refused at the end.
bool ParseKey(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoll(text);
  return value > 0;
}

void PrintLine(std::ostream& out, const EntryVersion& v) {
  // The two words are padded to the same width, so the titles line up for keys of up to six
  // digits.
  out << std::setw(6) << v.key << "  " << v.replacedAt.toStorage() << (v.removed ? "  removed  " : "  saved    ")
      << v.entry.BlogTitle << '\n';
}

void PrintWhole(std::ostream& out, const EntryVersion& v) {
  out << "Version " << v.key << " of entry " << v.entryKey << ", " << (v.removed ? "removed" : "replaced") << " at "
      << v.replacedAt.toStorage() << "\n"
      << "Title: " << v.entry.BlogTitle << "\n"
      << "Date: " << v.entry.BlogDateTime.toStorage() << "\n"
      << "Type: " << v.entry.BlogPageType << "\n"
      << "Page Name: " << v.entry.BlogPageName << "\n\n"
      << v.entry.BlogText << '\n';
}

// Three forms share one check of the arguments: --removed lists for the whole blog, a key alone
// lists that entry's versions, and --show or --restore picks one of those.
int RunHistory(CliContext& c) {
  std::string showText, restoreText;
  const bool show = c.takeOption("--show", showText);
  const bool restore = c.takeOption("--restore", restoreText);
  const bool removed = c.takeFlag("--removed");
  int64_t version = 0, entry = 0;
  // Both options write their key into the same variable, so only one of them may be given.
  // ParseKey runs only for an option that is present; otherwise version stays 0.
  if ((show && restore) || (show && !ParseKey(showText, version)) || (restore && !ParseKey(restoreText, version)))
    return kUsage;
  // With --removed there must be the blog alone and neither option; without it, the blog and an
  // entry key, which is parsed here as part of the test.
  if (removed ? c.args.size() != 1 || show || restore : c.args.size() != 2 || !ParseKey(c.args[1], entry))
    return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);

  if (removed) {
    const auto list = RemovedEntries(blog);
    if (list.empty()) c.out << "No removed entry can be brought back.\n";
    for (const EntryVersion& v : list) PrintLine(c.out, v);
    return kOk;
  }
  const auto versions = ListEntryVersions(blog, static_cast<int32_t>(entry));
  if (!show && !restore) {
    if (versions.empty()) c.out << "Entry " << entry << " has no earlier versions.\n";
    for (const EntryVersion& v : versions) PrintLine(c.out, v);
    return kOk;
  }
  // Only a version of the entry named: a key from another entry's list is a mistake.
  const auto it = std::find_if(versions.begin(), versions.end(), [&](const EntryVersion& v) { return v.key == version; });
  // RestoreEntryVersion is given the version but not the entry, so this search is what ties the
  // two together. It has to come before the restore.
  if (it == versions.end()) {
    c.err << "wrenpost-cli: entry " << entry << " has no version " << version << '\n';
    return kFailed;
  }
  if (show) {
    PrintWhole(c.out, *it);
    return kOk;
  }
  SystemClock clock;
  const auto key = RestoreEntryVersion(blog, version, clock.now(), VersionLimitsOf(blog.options()));
  // No key means that nothing was restored. The message names the key that came back, not the one
  // that was typed.
  if (!key) return kFailed;
  c.out << "Restored version " << version << " as entry " << *key << ".\n";
  return kOk;
}

}  // namespace

std::vector<CliCommand> HistoryCommands() {
  return {{"history", "history BLOG.zdb KEY [--show N | --restore N] | history BLOG.zdb --removed", RunHistory}};
}

}  // namespace lark::cli
