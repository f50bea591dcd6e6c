// The folder listings a server sends (MLSD and the Unix LIST form, which SFTP servers
// also give) on arbitrary text. Besides surviving any bytes, each parser must:
//  - never give an empty name, ".", "..", or a name holding a line break;
//  - give no size for a folder;
//  - read line by line: the entries of the whole text are those of its lines parsed
//    one at a time, in order (so one odd line cannot swallow or shift the others).
#include "fuzz/fuzz_support.h"
#include "publish/remote_listing.h"

namespace lark {
namespace {

bool SameEntries(const std::vector<RemoteEntry>& a, const std::vector<RemoteEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].directory != b[i].directory || a[i].size != b[i].size)
      return false;
  return true;
}

void Check(std::vector<RemoteEntry> (*parse)(const std::string&), const std::string& text) {
  const std::vector<RemoteEntry> whole = parse(text);
  std::vector<RemoteEntry> byLine;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    for (RemoteEntry& e : parse(text.substr(start, end - start))) byLine.push_back(std::move(e));
    start = end + 1;
  }
  LARK_FUZZ_CHECK(SameEntries(whole, byLine));
  for (const RemoteEntry& e : whole) {
    LARK_FUZZ_CHECK(!e.name.empty() && e.name != "." && e.name != "..");
    LARK_FUZZ_CHECK(e.name.find('\n') == std::string::npos);
    LARK_FUZZ_CHECK(!(e.directory && e.size));
  }
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(lark::fuzz::AsText(data, size));
  lark::Check(lark::ParseMlsd, text);
  lark::Check(lark::ParseUnixListing, text);
  return 0;
}
