// Bringing another program's blog into the open blog: a WordPress export, a saved feed
// or a folder of Markdown files, read as a stream and written in one transaction, so
// that a source that turns out to be bad halfway leaves the blog as it was.
//
// An entry already brought in from the same source (found by the source's identifier,
// kept in tblEntrySource) is passed over, so a second import adds only what is new.
// Categories are matched by title (letter case ignored) and made when missing; the
// first three of an entry's categories and tags become its categories and the rest are
// reported. Pictures and files are stored under their file names, and the entries'
// addresses of them (also WordPress's resized "-300x200" copies) are rewritten to those
// names. Whatever could not be mapped is listed in the report.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/job_context.h"

namespace lark {

class BlogDb;

enum class ImportFormat { Wxr, Feed, Markdown };

struct ImportRequest {
  ImportFormat format = ImportFormat::Wxr;
  std::filesystem::path source;       // the file, or the Markdown folder
  std::filesystem::path mediaFolder;  // the uploads folder's local copy; empty: none
  bool includeDrafts = false;
};

struct ImportReport {
  int entries = 0;          // new entries
  int alreadyImported = 0;  // passed over: brought in before
  int categories = 0;       // new categories
  int pictures = 0, files = 0;
  std::vector<std::string> leftOut;

  // The lines the command line prints and the window shows.
  std::vector<std::string> lines() const;
};

// Throws LarkError (nothing written) when the source cannot be read, is not of the
// format, is not well-formed or the job was cancelled.
ImportReport ImportIntoBlog(BlogDb& blog, const ImportRequest& request, JobContext& job);

}  // namespace lark
