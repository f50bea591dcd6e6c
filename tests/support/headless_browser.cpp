/*
 * Puts together one shell command that has Chromium load a local page, waits for it to end, and
 * reads the document and the console back from two files in the work folder.
 */
#include "tests/support/headless_browser.h"

#include <unistd.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace lark::test {

bool ChromiumInstalled() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

BrowserRun DumpDom(const std::filesystem::path& page, const std::filesystem::path& work) {
  const std::filesystem::path dom = work / "dom.txt", log = work / "console.txt";
  // Chromium will not start as root with its sandbox; a user's tests keep it.
  const std::string sandbox = ::geteuid() == 0 ? "--no-sandbox " : "";
  const std::string command =
      "chromium --headless " + sandbox + "--disable-gpu --disable-background-networking "
      "--disable-component-update --disable-sync --no-first-run --allow-file-access-from-files "
      "--enable-logging=stderr --v=0 --user-data-dir='" + (work / "profile").string() +
      "' --dump-dom 'file://" + page.string() + "' >'" + dom.string() + "' 2>'" + log.string() + "'";
  BrowserRun run;
  // True only for exit status 0, so a browser that started and then failed also gives false.
  run.started = std::system(command.c_str()) == 0;
  run.dom = ReadFileBytes(dom);
  run.console = ReadFileBytes(log);
  return run;
}

}  // namespace lark::test
