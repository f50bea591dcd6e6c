// WordPress export files (WXR 1.0 to 1.2): posts become blog entries and pages static
// pages, named by their slugs (a child page by its parents' slugs and its own, joined
// by "-": a page name is a file name of the site). Attachments found in a local copy of
// the uploads folder are handed over first, so that the entries' addresses of them can
// be rewritten. Drafts, pending, scheduled and private items are left out unless asked
// for; comments, menus, custom fields and other kinds of item are listed as left out.
#pragma once
#include <filesystem>

#include "import/imported_entry.h"

namespace lark {

struct WxrOptions {
  std::filesystem::path mediaFolder;  // the uploads folder's copy; empty: none
  bool includeDrafts = false;
};

// Throws LarkError when the file cannot be read, is not well-formed or is not a
// WordPress export.
void ReadWxr(const std::filesystem::path& file, const WxrOptions& options, ImportSink& sink,
             ImportNotes& notes);

}  // namespace lark
