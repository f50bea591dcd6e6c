// "Generate Pages": turns the open blog into a static web site in its output folder.
//
// The run, in order: clear the generated marks; create the output folder; load the
// template package and extract its files; fix the page names (fallbacks, cleaned
// prefix, extension); walk the entries three times (newest first: the lists; oldest
// first: archive pages and pages of single entries; newest first: home page, feeds,
// recent entries page); copy pictures and extra files; remove orphans; report. Every
// file goes through the page tracker, which writes only what is not already there.
#pragma once
#include <filesystem>

#include "base/job_context.h"
#include "generator/page_plan.h"
#include "store/blog_db.h"

namespace lark {

// Runs the whole generation on the open blog. The blog's in-memory options keep the
// fallbacks and the cleaned prefix afterwards. lastRun (when given) receives the output
// folder, prefix and extension as soon as they are fixed, so previewing and publishing
// have them even after a run that stopped on an error.
//
// A page that cannot be written, or that would grow too large, is a red line and the run
// goes on. Returns false when the output folder cannot be created ("Cannot create " +
// folder is shown and nothing is written). When the run stops on the way (the output
// medium is full or read-only, the job is cancelled, the blog file fails, memory runs
// out) the exception is passed on after the red lines that say the run did not finish;
// the rows of the files written stay saved and every other row stays as it was, so only
// a run that reached its end makes orphans.
bool GeneratePages(BlogDb& blog, const std::filesystem::path& programFolder, JobContext& job,
                   SiteLocation* lastRun = nullptr);

}  // namespace lark
