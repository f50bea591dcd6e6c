// Publishing: brings the web server (by FTP) or a destination folder (by file copy) up
// to date with the output folder, by the page table's checksums (see store/page_table.h).
// Everything a run has to say goes to the publish log; the summary is for callers
// that want the counts.
#pragma once
#include <filesystem>
#include <string>

#include "base/job_context.h"
#include "publish/page_walk.h"
#include "store/blog_db.h"

namespace lark {

// "Publish to Web" and "Publish Next 10".
constexpr int kPublishToWebLimit = 999999;
constexpr int kPublishNextLimit = 10;

// At most `limit` files are sent or deleted; the rest wait for a later run.
PublishSummary PublishByFtp(BlogDb& blog, const std::filesystem::path& sourceFolder, int limit,
                            JobContext& job);
PublishSummary PublishByFileCopy(BlogDb& blog, const std::filesystem::path& sourceFolder,
                                 int limit, JobContext& job);

// Whether the directory the server reports after the directory steps is the target:
// the log-on directory is taken out of it, slashes of both kinds are ignored on both
// sides, and so is letter case. An empty target means the log-on directory.
bool LandedInTarget(const std::string& landed, const std::string& logonDirectory,
                    const std::string& target);

// Copies a whole file through a temporary name beside the target, then renames it
// over the target. Throws LarkError; the target is then as it was.
void CopyFileWhole(const std::filesystem::path& source, const std::filesystem::path& target);

// The two publish commands of the desktop and the command line: the blog's output
// folder (store/output_folder.h) goes to where the option "Publishing Location" says.
PublishSummary PublishBlog(BlogDb& blog, int limit, JobContext& job);

}  // namespace lark
