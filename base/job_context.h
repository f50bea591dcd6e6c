// What a long job gets from its caller: where to report, whom to ask, what time it is,
// and a flag that asks it to stop.
#pragma once
#include <atomic>

#include "base/clock.h"
#include "base/log.h"
#include "base/progress.h"
#include "base/prompt.h"
#include "base/status.h"

namespace lark {

struct JobContext {
  Log& log;
  Status& status;
  Prompt& prompt;
  const Clock& clock;
  // Set: stop at the next point where stopping loses nothing (after the file under way).
  const std::atomic<bool>* cancel = nullptr;
  Progress* progress = nullptr;  // none: nobody shows a progress bar
  // Set: stop at once, cutting short what is under way (the window is closing).
  const std::atomic<bool>* abort = nullptr;

  bool cancelled() const { return cancel && cancel->load(); }
};

}  // namespace lark
