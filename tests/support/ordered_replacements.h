// The plain meaning of a variable pass: each step replaces every occurrence of its name
// in what the steps before it left. The scanner in templates/expand is held to this by
// the equivalence tests and timed against it by the benchmark.
#pragma once
#include <string>

#include "templates/expand.h"

namespace lark::test {

inline std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t last = 0;
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, last)) {
    out.append(text, last, pos - last);
    out += to;
    last = pos + from.size();
  }
  out.append(text, last, std::string::npos);
  return out;
}

inline std::string OrderedReplacements(std::string text, const VariableSteps& steps) {
  for (const auto& [name, value] : steps) text = ReplaceAll(text, name, value);
  return text;
}

}  // namespace lark::test
