/*
 * Finds the last closing body tag by a backward search and inserts a fixed script there, or
 * appends it.
 */
#include "preview/reload_script.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lark {

namespace {

// The address repeats kReloadEventsPath; change both together.
constexpr std::string_view kScript =
    "<script>(function(){var s=new EventSource(\"/__larkpage/events\");"
    "s.addEventListener(\"reload\",function(e){var d=e.data;"
    "if(d&&d.charAt(0)==\"/\")location.href=d;else location.reload();});})();</script>";

std::size_t LastBodyEnd(const std::string& page) {
  constexpr std::string_view tag = "</body";
  // Here at is the end of the candidate. Stopping at the tag's length keeps the unsigned
  // subtraction from wrapping, and a shorter page skips the loop.
  for (std::size_t at = page.size(); at >= tag.size(); --at) {
    const std::size_t from = at - tag.size();
    bool same = true;
    for (std::size_t i = 0; i < tag.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(page[from + i])) == tag[i];
    if (same) return from;
  }
  return std::string::npos;
}

}  // namespace

std::string WithReloadScript(std::string page) {
  const std::size_t at = LastBodyEnd(page);
  page.insert(at == std::string::npos ? page.size() : at, kScript);
  return page;
}

}  // namespace lark
