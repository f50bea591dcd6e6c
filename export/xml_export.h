// The XML document of a blog's entries: built whole in memory, one entry after the
// other in display order, with the blog's category titles in place of their keys.
//
// Layout (each line ends with CR LF; no declaration, since the texts are UTF-8 already):
//   <LarkpageFile>
//   TAB <BlogEntry>
//   TAB TAB <Field>value</Field>        eighteen fields, in kXmlEntryFields order
//   TAB </BlogEntry>
//   </LarkpageFile>
// A value is escaped & < > " ' in that order, then every CR and LF is deleted, so a
// text with line breaks becomes one line with its paragraphs joined directly.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/log.h"
#include "base/status.h"
#include "store/blog_rec.h"

namespace lark {

class ExportSource;

extern const std::array<const char*, 18> kXmlEntryFields;

std::string EscapeXmlText(std::string_view text);
// "yyyy/mm/dd hh:mm:ss", hours 0 to 23.
std::string XmlDateTime(const DateTime& t);

// Appends the lines of one entry; category keys below 1 or without a category give an
// empty element. What XML cannot hold (see export/holdable_text.h) is replaced, and each
// field where that happened is named in a red line of log.
void AppendXmlEntry(std::string& document, const BlogRec& entry,
                    const std::unordered_map<int32_t, std::string>& categoryTitles, Log* log = nullptr);

// The whole document of the blog's entries. Says "Exporting Record  N" after each entry.
std::string BuildXmlDocument(ExportSource& source, Status& status, Log& log);

}  // namespace lark
