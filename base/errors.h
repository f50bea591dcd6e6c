// The one exception type of the core: an unexpected failure (I/O, database) with a
// message a person can read. Each command catches it at its boundary.
#pragma once
#include <stdexcept>
#include <string>

namespace lark {

class LarkError : public std::runtime_error {
 public:
  explicit LarkError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lark
