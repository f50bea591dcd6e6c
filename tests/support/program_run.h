// Runs one of the built programs as a user runs them and waits for it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace lark::test {

struct ProgramRun {
  int rc = -1;
  std::string out, err;
};

// Starts the program with these arguments (argv[0] is "wrenpost-cli", as a shell passes
// it) and waits for it; standard output and error go to files, so neither can fill up
// a pipe.
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace lark::test
