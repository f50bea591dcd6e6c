// The blog as a folder that Hugo builds a site from: content/posts/ holds the blog
// entries and articles, content/pages/ every other kind, one Markdown file each with
// YAML front matter (title, date, categories, slug for the page name, type for the kind,
// summary for the teaser, keywords, description, and the fields no other program has
// under "larkpage"); the text follows unchanged. The pictures and files go to static/,
// which Hugo copies to the site's root, where the entries' texts find them by name.
//
// The folder is made under a temporary name and renamed when whole, so a failed export
// leaves no half folder under the export's name.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/status.h"
#include "store/blog_rec.h"

namespace lark {

class ExportSource;

// One entry's file, front matter and text; category titles in place of keys.
std::string MarkdownEntryFile(const BlogRec& entry, const std::vector<std::string>& categoryTitles);
// The file name of an entry: its page name, or "entry-KEY" without one (and after the
// names "index" and "_index", which Hugo reads as a bundle of the whole folder).
std::string MarkdownFileName(const BlogRec& entry);

void WriteMarkdownFolder(ExportSource& source, const std::filesystem::path& folder, Status& status,
                         Log& log);

}  // namespace lark
