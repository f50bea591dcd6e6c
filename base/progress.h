// How far a long job has come, for a progress bar: "n of N" with the file at hand, and
// a one-line summary at the end. Separate from the log, whose lines stay as they are.
#pragma once
#include <cstdint>
#include <string>

namespace lark {

class Progress {
 public:
  virtual ~Progress() = default;
  // `done` of `total` items begun; `current` is the one at hand. total 0: not known.
  virtual void step(int done, int total, const std::string& current) = 0;
  // Bytes of the job's files done so far, of `total` (a publishing run's uploads).
  virtual void bytes(std::uintmax_t done, std::uintmax_t total) = 0;
  // The job's one-line summary ("Published 15 files, deleted 2, 0 errors").
  virtual void finish(const std::string& summary) = 0;
};

}  // namespace lark
