// Writing one file into a generated site with change tracking in the blog's page table.
// The generator's page tracker implements it for a whole run; the template package's
// attached files are written through it too, so that a run keeps the table in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace lark {

// Which of the run's counts a tracked file adds to.
enum class TrackCounter { Pages, Files, Pictures };

// What TrackFile did with one file.
enum class TrackOutcome {
  UpToDate,  // the output folder already held this version; nothing written
  Written,   // written whole, its row saved or about to be saved
  Failed,    // the bytes could not be produced or written; the row keeps its old state
  Refused,   // the name would leave the output folder; red line written, no row
};

class TrackedFiles {
 public:
  virtual ~TrackedFiles() = default;
  // The tracking rules for one file: the log lines "... NAME has changes." and
  // "...NAME is new." are written here; bytes() is called only when the file must be
  // written, and may throw to say the bytes cannot be had. crc is their checksum.
  virtual TrackOutcome TrackFile(const std::string& name, int32_t crc,
                                 const std::function<std::string()>& bytes,
                                 TrackCounter counter) = 0;
};

}  // namespace lark
