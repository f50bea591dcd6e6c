// A folder of Markdown files as Hugo and Jekyll keep them: every ".md" and ".markdown"
// file below it (in name order, so a run is repeatable) is an entry, its front matter
// giving the title, date, categories and tags, page name (slug), teaser (summary) and
// kind. Drafts are left out unless asked for; other front matter keys are listed. A
// Jekyll file name "2024-01-31-title.md" gives the date and page name when the front
// matter has none.
#pragma once
#include <filesystem>

#include "import/imported_entry.h"

namespace lark {

// The names the Markdown export writes into "type" for the entry kinds, 0 to 7.
const char* EntryKindName(int32_t pageType);
// The kind a "type" names; other programs' types ("posts") make blog entries.
int32_t EntryKindFromName(const std::string& name);

// Throws LarkError naming the file when one cannot be read or its front matter is bad.
void ReadMarkdownFolder(const std::filesystem::path& folder, bool includeDrafts, ImportSink& sink,
                        ImportNotes& notes);

}  // namespace lark
