// Names taken from a blog file, a template package, the page table or an archive never
// lead a write or delete outside their folder. This is the one test for that.
#pragma once
#include <string>

namespace lark {

// True for a plain file name: not empty, no '/' or '\\', not "." or "..", no ".."
// component, not absolute, no drive letter, no NUL.
bool IsSafeLeafName(const std::string& name);

}  // namespace lark
