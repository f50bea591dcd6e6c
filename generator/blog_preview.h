// "Preview with Blog": the open blog's home page and newest article page made with a
// template package being edited, by the generator itself, so that the author sees the
// real site and not only samples. The generation runs on a copy of the blog file in a
// folder of its own: the blog's page table and output folder stay as they were.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/job_context.h"
#include "store/blog_db.h"

namespace lark {

struct BlogPreviewPages {
  std::filesystem::path home;     // blog-home.html in the preview folder
  std::filesystem::path article;  // blog-article.html; empty when the blog has no article
};

// Generates the blog with the package `lines` under `previewFolder`/blog-site and puts
// its home page and newest article page into the preview folder as blog-home.html and
// blog-article.html, with the site's other files (pictures, style sheets) that the
// preview folder does not hold yet. Throws LarkError when the copy cannot be made or
// the generation does not reach its end.
BlogPreviewPages BuildBlogPreview(BlogDb& blog, const std::vector<std::string>& lines,
                                  const std::filesystem::path& previewFolder, JobContext& job);

}  // namespace lark
