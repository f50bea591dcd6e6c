// "Publish Preview": what a publishing run would send and delete, the run's own plan
// (publish/publish_plan.h) read from the page table and the output
// folder alone. No server or destination folder is contacted and no row changes, so it
// can be asked for at any time, and the deletion cap asks its question from the same
// plan before a run touches anything.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/prompt.h"
#include "publish/publish_plan.h"
#include "store/blog_db.h"
#include "store/store_handle.h"

namespace lark {

// The plan of a run of the blog's own way of publishing ("Publishing Location") from
// its output folder, with its destination's rules for names; `newDestination` as
// ChooseDestination (publish/destination.h) decided.
PublishPlan PlanBlogRun(BlogDb& blog, int limit, bool newDestination);
// The preview of the blog's own way of publishing ("Publishing Location") from its output
// folder, written to the log: the plan the run would make, a new destination included.
PublishPlan PreviewPublishBlog(BlogDb& blog, int limit, Log& log);
void WritePublishPreview(const PublishPlan& plan, const std::string& destinationWords, Log& log);

// The deletion cap: a run that would delete more than this many files at the
// destination, or more than a quarter of the files published, asks first.
constexpr int kDeletionsWithoutAsking = 100;
bool DeletionsNeedConsent(int deletions, int publishedFiles);
// "This run would delete 140 files from the server (of 300 published). Delete them?"
std::string DeletionQuestion(int deletions, int publishedFiles, const std::string& where);

// Whether a name can go into an FTP command line.
bool FtpAcceptsName(const std::string& name);

// Asked at the start of a run, before anything is sent: when the cap is reached and the
// person says No, the plan goes on without its deletions (true is returned). The live
// site keeps every page it serves and nothing is lost; the rows of the files kept stay
// as they are, counted as skipped, so that a later run that is allowed to deletes them.
bool HoldBackDeletions(PublishPlan& plan, const std::string& where, Prompt& prompt, Log& log);

}  // namespace lark
