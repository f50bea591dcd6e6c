// Names taken from a blog file, a template package, the page table or an archive never
// lead a write or delete outside their folder. This is the one test for that.
#pragma once
#include <cstddef>
#include <string>

namespace lark {

// The longest plain file name, in bytes: file systems take 255, and a whole-file write
// needs room beside it for its temporary name.
constexpr std::size_t kLongestLeafName = 200;

// True for a plain file name: not empty, no '/' or '\\', not "." or "..", no ".."
// component, not absolute, no drive letter, no control character (a name also goes
// into FTP command lines and log lines), at most kLongestLeafName bytes.
bool IsSafeLeafName(const std::string& name);

// The name as a log line can show it: control characters become '?', so a hostile name
// can neither break the line nor pass for another one.
std::string PrintableName(const std::string& name);
// The same, appended to out.
void AppendPrintableName(std::string& out, const std::string& name);

}  // namespace lark
