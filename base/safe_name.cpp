/*
 * Tests names before they become paths, and masks control characters for display.
 */
#include "base/safe_name.h"

namespace lark {

namespace {
// Without the cast, a signed char would make UTF-8 bytes negative and so count as control
// characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
}  // namespace

bool IsSafeLeafName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kLongestLeafName) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || IsControl(c)) return false;
  // Refuses two dots anywhere, so "a..b" fails too.
  if (name.find("..") != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  return true;
}

std::string PrintableName(const std::string& name) {
  std::string out;
  AppendPrintableName(out, name);
  return out;
}

void AppendPrintableName(std::string& out, const std::string& name) {
  // Text already in out keeps its control characters.
  const std::size_t from = out.size();
  out += name;
  for (std::size_t i = from; i < out.size(); ++i)
    if (IsControl(out[i])) out[i] = '?';
}

}  // namespace lark
