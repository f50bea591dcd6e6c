// What the readers of other programs' files hand to the import: entries in this blog's
// own terms, media found beside them, and what could not be brought along.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/date_time.h"

namespace lark {

struct ImportedCategory {
  std::string title;
  std::string slug;  // the source's short name, when it has one
};

struct ImportedEntry {
  std::string sourceId;  // the source's own identifier: finds the entry on a second import
  std::string title;
  std::string text;
  std::string teaser;
  DateTime dateTime;
  int32_t pageType = 0;  // a BlogPageType value
  std::string pageName;
  // Fields only this program's own Markdown export carries.
  std::string keywords, metaDesc, coolUrl, sidebar, extra1, extra2, title1, title2;
  // In the source's own order; the first three become the entry's categories.
  std::vector<ImportedCategory> categories;
};

// A picture or file the source refers to, found on disk.
struct ImportedMedia {
  std::string address;          // as the entries' texts refer to it
  std::filesystem::path file;   // the local copy
};

// What the reader could not map, one line each, for the report.
struct ImportNotes {
  std::vector<std::string> leftOut;
  void add(std::string line) { leftOut.push_back(std::move(line)); }
};

// Where a reader sends what it reads, one item at a time, so that a large source is
// never held whole.
struct ImportSink {
  std::function<void(const ImportedMedia&)> media;
  std::function<void(ImportedEntry&&)> entry;
};

}  // namespace lark
