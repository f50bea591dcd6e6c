// "Publish Preview": what a publishing run would send and delete, read from the page
// table and the output folder alone. No server or destination folder is contacted and
// no row changes, so it can be asked for at any time, and the deletion cap asks its
// question from the same figures before a run touches anything.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/prompt.h"
#include "store/blog_db.h"
#include "store/store_handle.h"

namespace lark {

struct PreviewItem {
  enum class Kind {
    New,           // never published: uploaded
    Changed,       // published in another version: uploaded again
    Delete,        // published, no longer generated: deleted at the destination
    Forget,        // never published, no longer generated: only its row goes
  };
  std::string key;
  Kind kind = Kind::New;
  std::optional<std::uintmax_t> size;  // of the file to upload; none when it is missing
};

struct PublishPreview {
  std::vector<PreviewItem> items;      // in the order the walk attempts them (key order)
  std::vector<std::string> refused;    // names the walk would refuse
  int skipped = 0;                     // left for a later run by the limit
  int uploads = 0;
  std::uintmax_t uploadBytes = 0;
  int missing = 0;                     // uploads whose file is not in the output folder
  int deletions = 0;                   // files deleted at the destination (Kind::Delete)
  int forgotten = 0;                   // rows of Kind::Forget
  int publishedFiles = 0;              // rows that say published before the run
};

// The rows a run of `limit` attempts would take, as WalkPages takes them. `acceptsName`
// adds the destination's own refusals to IsSafeLeafName (FTP: no control characters).
// Without `sizes` the output folder is not looked at (the counts alone are wanted).
PublishPreview PreviewPublish(StoreHandle db, const std::filesystem::path& sourceFolder,
                              int limit,
                              const std::function<bool(const std::string&)>& acceptsName = {},
                              bool sizes = true);

// The same for the blog's own way of publishing ("Publishing Location"), its output
// folder and its destination's rules for names.
PublishPreview PreviewBlogRun(BlogDb& blog, int limit, bool sizes = true);
// The preview of the blog's own way of publishing ("Publishing Location") from its output
// folder, written to the log.
PublishPreview PreviewPublishBlog(BlogDb& blog, int limit, Log& log);
void WritePublishPreview(const PublishPreview& preview, const std::string& destinationWords,
                         Log& log);

// The deletion cap: a run that would delete more than this many files at the
// destination, or more than a quarter of the files published, asks first.
constexpr int kDeletionsWithoutAsking = 100;
bool DeletionsNeedConsent(int deletions, int publishedFiles);
// "This run would delete 140 files from the server (of 300 published). Delete them?"
std::string DeletionQuestion(int deletions, int publishedFiles, const std::string& where);

// Whether a name can go into an FTP command line.
bool FtpAcceptsName(const std::string& name);

// Asked at the start of a run, before anything is sent: when the cap is reached and the
// person says No, the run goes on without deleting anything (true is returned). The live
// site keeps every page it serves and nothing is lost; the rows of the files kept stay
// as they are, counted as skipped, so that a later run that is allowed to deletes them.
bool HoldBackDeletions(const PublishPreview& planned, const std::string& where, Prompt& prompt,
                       Log& log);

}  // namespace lark
