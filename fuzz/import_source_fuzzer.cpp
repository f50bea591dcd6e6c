// Other programs' files as the import reads them: arbitrary bytes as a WordPress export,
// as a feed, and as a Markdown file's front matter. Besides surviving any bytes (a bad
// file is a LarkError, never a crash), each reader must:
//  - give every entry its source's identifier, so that a second import finds it;
//  - give page names that are plain names (no path separator, no "..");
//  - hand over media only when a media folder was named (none is here).
#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "import/feed_reader.h"
#include "import/front_matter.h"
#include "import/wxr_reader.h"

namespace lark {
namespace {

void CheckEntry(const ImportedEntry& e) {
  LARK_FUZZ_CHECK(!e.sourceId.empty());
  LARK_FUZZ_CHECK(e.pageName.find('/') == std::string::npos);
  LARK_FUZZ_CHECK(e.pageName.find('\\') == std::string::npos);
  LARK_FUZZ_CHECK(e.pageName.find("..") == std::string::npos);
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace lark;
  const std::string_view bytes = fuzz::AsText(data, size);
  const std::filesystem::path file = fuzz::ScratchFolder::path() / "source.xml";
  fuzz::WriteScratchFile(file, bytes);
  ImportSink sink{[](const ImportedMedia&) { LARK_FUZZ_CHECK(false); },
                  [](ImportedEntry&& e) { CheckEntry(e); }};
  ImportNotes notes;
  try {
    ReadWxr(file, {}, sink, notes);
  } catch (const LarkError&) {
  }
  try {
    ReadFeed(file, sink, notes);
  } catch (const LarkError&) {
  }
  try {
    SplitFrontMatter(bytes);
  } catch (const LarkError&) {
  }
  return 0;
}
