// "Publish scheduled entries": the run a timer starts. It looks first (two small
// queries) and does nothing more when nothing is due; otherwise it generates when an
// entry's time has come (or no check was ever recorded) and publishes.
#pragma once
#include <functional>

#include "base/job_context.h"
#include "publish/page_walk.h"
#include "store/blog_db.h"
#include "store/due_check.h"

namespace lark {

// What is due on the open blog at the job clock's now.
DueReason WhatIsDueNow(BlogDb& blog, const Clock& clock);

struct DueRun {
  DueReason reason = DueReason::Nothing;
  bool generated = false;  // a generation run went to its end
  PublishSummary published;
};

// Does what is due and says so in the log. Pages that wait for publishing are sent
// without generating again; an entry that came due needs a generation first. A
// generation that stops throws as GeneratePages does, and nothing is published.
// beforePublishing, when given, is called between the two (a run without a person at the
// desk decides there how its questions are answered, from the pages as generated).
DueRun PublishDue(BlogDb& blog, int limit, JobContext& job,
                  const std::function<void()>& beforePublishing = {});

}  // namespace lark
