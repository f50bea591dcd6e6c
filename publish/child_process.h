// Another program run by publishing (rsync, ssh-keygen): started from an argument
// vector, never through a shell, so that no value of the blog's can become a command
// or an option of its own; its output read line by line as it comes.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace lark {

struct ChildResult {
  bool started = false;
  int startError = 0;     // errno of a start that failed (ENOENT: not installed)
  int exitCode = -1;      // when it exited
  int signal = 0;         // when a signal ended it
  bool cancelled = false; // the cancel flag ended it
  bool succeeded() const { return started && signal == 0 && exitCode == 0; }
};

struct ChildLines {
  std::function<void(const std::string&)> out;  // each line of standard output
  std::function<void(const std::string&)> err;  // each line of standard error
};

// Runs argv[0] (looked up on PATH) with the rest as its arguments and waits for it.
// Standard input is /dev/null. A set cancel flag ends it with SIGTERM.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildLines& lines,
                     const std::atomic<bool>* cancel = nullptr);

}  // namespace lark
