/*
 * Looks up what is due at the job clock's time, generates pages only when that calls for it, then
 * publishes.
 */
#include "publish/publish_due.h"

#include <string>

#include "base/clock.h"
#include "generator/html_gen.h"
#include "publish/ftp_blog.h"

namespace lark {

DueReason WhatIsDueNow(BlogDb& blog, const Clock& clock) {
  return WhatIsDue(blog, blog.options().HoldFutureEntries == 1, clock.now());
}

DueRun PublishDue(BlogDb& blog, int limit, JobContext& job,
                  const std::function<void()>& beforePublishing) {
  DueRun run;
  run.reason = WhatIsDueNow(blog, job.clock);
  job.log.plain(DueReasonText(run.reason));
  if (run.reason == DueReason::Nothing) return run;
  // A generation that falls short of its end returns here, leaving generated false and the
  // publishing summary empty.
  if (run.reason != DueReason::PagesWaiting) {
    if (!GeneratePages(blog, job).reachedEnd) return run;
    run.generated = true;
  }
  if (beforePublishing) beforePublishing();
  run.published = PublishBlog(blog, limit, job);
  return run;
}

}  // namespace lark
