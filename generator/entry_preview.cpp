#include "generator/entry_preview.h"

#include <system_error>

#include "base/errors.h"
#include "base/safe_name.h"
#include "generator/html_gen.h"
#include "generator/page_plan.h"
#include "store/blog_copy.h"
#include "store/entries.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviewFolderName = "~preview";
constexpr const char* kWorkFolderName = ".work";

// The preview's generation says what every run says; the person asked for a page, not
// for a log, so only the first red line is kept, to explain a page that was not made.
class FirstProblemLog final : public Log {
 public:
  void line(LogColor color, const std::string& text) override {
    if (color == LogColor::Red && first_.empty()) first_ = text;
  }
  void clear() override {}
  const std::string& first() const { return first_; }

 private:
  std::string first_;
};

void RemoveAll(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) throw LarkError("Cannot remove " + folder.string() + ": " + ec.message());
}

// Takes every file of the copy's site into the preview folder, in place of the last
// preview's: by renaming, which costs nothing on the one file system.
void MoveSiteInto(const fs::path& site, const fs::path& previewFolder) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(site, ec)) {
    if (!e.is_regular_file()) continue;
    const fs::path target = previewFolder / e.path().filename();
    fs::rename(e.path(), target, ec);
    if (ec) throw LarkError("Cannot move " + e.path().string() + " to " + target.string() + ": " + ec.message());
  }
  if (ec) throw LarkError("Cannot read " + site.string() + ": " + ec.message());
}

}  // namespace

fs::path EntryPreviewFolder(const BlogDb& blog) { return OutputFolder(blog) / kPreviewFolderName; }

fs::path BuildEntryPreview(BlogDb& blog, const BlogRec& entry, JobContext& job) {
  const fs::path previewFolder = EntryPreviewFolder(blog);
  // A program folder of the copy's own, so that its output folder, its template
  // package and its settings are apart from the blog's.
  const fs::path scratch = previewFolder / kWorkFolderName;
  RemoveAll(scratch);
  std::error_code ec;
  fs::create_directories(scratch, ec);
  if (ec) throw LarkError("Cannot create " + scratch.string() + ": " + ec.message());

  const std::string& package = blog.options().TemplateFile;
  if (IsSafeLeafName(package) && fs::is_regular_file(blog.programFolder() / package, ec)) {
    fs::copy_file(blog.programFolder() / package, scratch / package, ec);
    if (ec) throw LarkError("Cannot copy " + package + " to " + scratch.string() + ": " + ec.message());
  }
  EnsureDefaultTemplateFile(scratch);

  const fs::path copy = scratch / blog.path().filename();
  WriteBlogCopy(blog, copy);
  BlogRec shown = entry;
  fs::path page;
  {
    BlogDb copied(scratch, blog.vault());
    copied.OpenBlogFile(copy, job.prompt);
    if (shown.BlogKey > 0 && ReadEntry(copied, shown.BlogKey))
      UpdateEntry(copied, shown);
    else
      shown.BlogKey = InsertEntry(copied, shown);

    FirstProblemLog quiet;
    JobContext previewJob{quiet, job.status, job.prompt, job.clock, job.cancel, nullptr};
    const GenerationResult run = GeneratePages(copied, previewJob);
    if (!run.reachedEnd || !run.site)
      throw LarkError("The preview could not be made." +
                      (quiet.first().empty() ? std::string() : "\n" + quiet.first()));
    const PagePlan plan = PagePlan::FromOptions(EffectiveOptions(copied.options()));
    std::string address = plan.entryAddress(shown);
    address = address.substr(0, address.find('#'));
    const fs::path site = run.site->outputFolder;
    if (!IsSafeLeafName(address) || !fs::is_regular_file(site / address, ec))
      throw LarkError("The preview could not be made: the entry has no page of its own or on an archive page." +
                      (quiet.first().empty() ? std::string() : "\n" + quiet.first()));
    copied.CloseBlogFile();
    MoveSiteInto(site, previewFolder);
    page = previewFolder / address;
  }
  // The copy holds the whole blog; it does not stay in a folder of web pages.
  RemoveAll(scratch);
  return page;
}

}  // namespace lark
