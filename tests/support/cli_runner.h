// Runs wrenpost-cli in-process with a given program folder and captures its output.
#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lark::test {

struct CliResult {
  int rc;
  std::string out, err;
};

CliResult RunCliIn(const std::filesystem::path& home, std::vector<std::string> args);

}  // namespace lark::test
