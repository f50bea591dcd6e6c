// Runs wrenpost-cli as a process of its own and, when asked, kills it with SIGKILL at a
// moment of its run that is measured by its progress, never by the clock: right at the
// start, after it printed N lines, after it began, finished or deleted the Kth file in
// the folder it works on, or when it begins its Kth commit to the blog file.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lark::test {

enum class Progress {
  Start,     // killed as soon as it is started
  Lines,     // lines on standard output
  Began,     // files opened in the work folder (a write begun)
  Finished,  // files completed there (renamed into place, or closed after writing)
  Deleted,   // files deleted there
  Commits,   // the blog file's rollback journal created (a transaction under way)
};

struct Moment {
  Progress by = Progress::Start;
  int count = 0;
  std::string describe() const;
};

inline constexpr std::size_t kOutputTail = 1500;

// What a run did and how it ended.
struct RunOutcome {
  bool killed = false;  // the kill came before the run ended by itself
  int exitCode = -1;    // when it ended by itself: its exit code; -N after signal N
  std::string output;   // standard output and error, interleaved
  int lines = 0, began = 0, finished = 0, deleted = 0, commits = 0;
  double seconds = 0;              // from the start to the end of the process
  std::string summary() const;     // how it ended and the progress seen
  std::string outputTail() const;  // the last kOutputTail bytes of the output
};

struct RunFolders {
  std::filesystem::path work;  // where the run writes files: output folder or destination
  std::filesystem::path blog;  // the blog file, whose journal marks its commits
  // Wait after the run until every file opened in `work` is closed. Off where the run
  // renames over files it holds open, whose closing the folder's watch never sees.
  bool settle = true;
};

// The built wrenpost-cli.
std::filesystem::path CliProgram();

// Runs the program to its end, or kills it at `killAt`. After a kill it waits until every
// file opened for writing in the work folder has been closed (a server still writing
// what it was sent), so that the folder can be checked. Throws when the program cannot
// be started or shows no sign of life for minutes.
RunOutcome RunCliProcess(const std::vector<std::string>& args, const RunFolders& folders,
                         std::optional<Moment> killAt = std::nullopt);

}  // namespace lark::test
