// Pages laid out by a real browser: Debian's Chromium, headless, in a profile of the
// test's own, with nothing that reaches the network.
#pragma once
#include <filesystem>
#include <string>

namespace lark::test {

bool ChromiumInstalled();

struct BrowserRun {
  bool started = false;
  std::string dom;      // the page's document after its scripts ran on load
  std::string console;  // what the browser wrote, the pages' console lines among it
};

// Loads `page` (which may show other pages in frames and report on them from a script)
// and returns its document; `work` holds the profile and the captured output.
BrowserRun DumpDom(const std::filesystem::path& page, const std::filesystem::path& work);

}  // namespace lark::test
