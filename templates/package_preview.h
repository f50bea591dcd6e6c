// The template packager's preview: the package being edited, rendered with sample
// values through the same passes the generator uses, into HTML/TemplatePreview of the
// program folder, with an index page that links the twelve pages.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/prompt.h"
#include "base/status.h"
#include "templates/template_vars.h"

namespace lark {

// The preview folder of a program folder.
std::filesystem::path TemplatePreviewFolder(const std::filesystem::path& programFolder);

// The sample values the preview pages show: literal "var_..." texts, links to "#".
templateEntryVars PreviewEntryValues();
templatePageVars PreviewPageValues(int pageKind);
templateGlobalVars PreviewSiteValues();

struct PreviewPageLink {
  std::string file;   // "1article.html"
  std::string label;  // "Default Template with ARTICLE"
};
// The twelve pages in the order of the index page.
std::vector<PreviewPageLink> PreviewPageLinks();

// Writes the preview of the package `lines` (named `fileName`, empty for a package
// never saved) and returns the index page's path, or an empty path when the preview
// folder could not be made ("Cannot create " + folder has been shown then). The copy is
// loaded back with the generator's own loading, so its check's messages show as they
// would for a run. Throws LarkError when a file cannot be written; the status window is
// closed then too.
std::filesystem::path BuildTemplatePreview(const std::vector<std::string>& lines,
                                           const std::filesystem::path& fileName,
                                           const std::filesystem::path& programFolder,
                                           Status& status, Prompt& prompt);

// Hands the index page to `open` when it is there; otherwise tells the person
// "Error: Index File is missing. Preview failed." with the path.
void OpenTemplatePreview(const std::filesystem::path& index, Prompt& prompt,
                         const std::function<void(const std::filesystem::path&)>& open);

}  // namespace lark
