/*
 * Runs the real generator on a copy of the blog and brings the results together in one flat
 * preview folder. The copy is opened with the scratch folder as its program folder, pointed at the
 * edited package, saved and then generated. The same options then give the page plan that locates
 * the newest article's page.
 */
#include "generator/blog_preview.h"

#include <system_error>

#include "base/errors.h"
#include "generator/html_gen.h"
#include "generator/page_plan.h"
#include "store/blog_copy.h"
#include "templates/package_format.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviewPackage = "preview.tem";

// The error_code form turns a failed copy into a LarkError; an existing target is replaced, so a
// repeated preview shows the new pages.
void CopyInto(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) throw LarkError("Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

}  // namespace

BlogPreviewPages BuildBlogPreview(BlogDb& blog, const std::vector<std::string>& lines,
                                  const fs::path& previewFolder, JobContext& job) {
  // A program folder of its own: the copy's output folder, settings and package.
  const fs::path scratch = previewFolder / "blog-site";
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch, ec);
  if (ec) throw LarkError("Cannot create " + scratch.string() + ": " + ec.message());
  const fs::path copy = scratch / blog.path().filename();
  WriteBlogCopy(blog, copy);
  WritePackageFile(scratch / kPreviewPackage, lines);

  BlogDb copied(scratch, blog.vault());
  copied.OpenBlogFile(copy, job.prompt);
  // A bare file name, as the package was written into the scratch folder that serves as the
  // program folder. This must precede GeneratePages, or the blog's own template would be used.
  copied.options().TemplateFile = kPreviewPackage;
  copied.SaveOptions();
  const GenerationResult run = GeneratePages(copied, job);
  if (!run.reachedEnd || !run.site)
    throw LarkError("The blog could not be generated with this template package.");

  BlogPreviewPages pages;
  pages.home = previewFolder / "blog-home.html";
  CopyInto(run.site->homePage, pages.home);
  const PagePlan plan = PagePlan::FromOptions(EffectiveOptions(copied.options()));
  if (std::optional<BlogRec> article = NewestArticle(copied)) {
    pages.article = previewFolder / "blog-article.html";
    CopyInto(run.site->outputFolder / plan.entryPage(*article), pages.article);
  }
  // The pictures and style sheets the two pages refer to, beside them; what the
  // template preview wrote there stays.
  for (const fs::directory_entry& e : fs::directory_iterator(run.site->outputFolder)) {
    // Files with the page extension stay behind, since the wanted pages are already copied under
    // their preview names.
    if (!e.is_regular_file() || e.path().extension() == plan.extension()) continue;
    const fs::path target = previewFolder / e.path().filename();
    // The test is needed because CopyInto overwrites.
    if (!fs::exists(target)) CopyInto(e.path(), target);
  }
  copied.CloseBlogFile();
  return pages;
}

}  // namespace lark
