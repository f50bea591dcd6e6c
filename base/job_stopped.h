// A stop the person asked for, as opposed to a failure. A long job throws JobStopped
// when it sees its stop flag between two units of work, after putting back or keeping
// what it must; its message says what was kept ("Stopped: ..."). The caller shows that
// message as the job's last word, never as an error.
#pragma once
#include <atomic>
#include <exception>
#include <string>

#include "base/errors.h"

namespace lark {

class JobStopped : public LarkError {
 public:
  // `kept` completes "Stopped: ": what the job did and what it left as it was.
  explicit JobStopped(const std::string& kept) : LarkError("Stopped: " + kept) {}
};

// Throws JobStopped(kept) when the flag is set.
inline void StopIfAsked(const std::atomic<bool>* stop, const std::string& kept) {
  if (stop && stop->load()) throw JobStopped(kept);
}

// Whether `e`, or one of the exceptions nested in it, is a JobStopped: a job that wraps
// the stop into its own report still ended because the person asked.
bool IsJobStopped(const std::exception& e);

}  // namespace lark
