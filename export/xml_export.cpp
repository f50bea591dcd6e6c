/*
 * Turns the entries an ExportSource yields into one XML string held in memory. BuildXmlDocument
 * fetches the category titles once, then appends entry after entry to the same string through
 * AppendXmlEntry. There each text is first made holdable, then escaped, and only then wrapped in
 * its element by AppendField, which escapes nothing itself. Names and values meet by position
 * alone, so the name table and the value list must keep the same order.
 */
#include "export/xml_export.h"

#include <cstdio>

#include "export/holdable_text.h"
#include "store/export_source.h"

namespace lark {

// The position is part of the contract: AppendXmlEntry passes literal indices into this table to
// name a field in the log, and pairs its value list with it slot by slot. Moving a name means
// moving its value and index too.
const std::array<const char*, 18> kXmlEntryFields = {
    "BlogKey",      "BlogDateTime", "BlogTitle",    "BlogText",     "BlogCategory",
    "BlogCategory2", "BlogCategory3", "BlogCoolURL", "BlogPageType", "BlogPageName",
    "BlogTeaser",   "BlogKeywords", "BlogSidebar",  "BlogExtra1",   "BlogExtra2",
    "BlogTitle1",   "BlogTitle2",   "BlogMetaDesc"};

namespace {

constexpr const char* kEol = "\r\n";

void AppendField(std::string& document, const char* name, const std::string& value) {
  document += "\t\t<";
  document += name;
  document += '>';
  document += value;
  document += "</";
  document += name;
  document += '>';
  document += kEol;
}

// The result points into titles, so it is valid only while that map lives unchanged. Null stands
// for no category and becomes an empty element.
const std::string* CategoryTitle(int32_t key, const std::unordered_map<int32_t, std::string>& titles) {
  if (key < 1) return nullptr;
  auto found = titles.find(key);
  return found == titles.end() ? nullptr : &found->second;
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  // One pass gives the same result as the replacements one after the other: "&" goes
  // first there, so the entities the later ones bring in are not escaped again, and
  // deleting CR and LF last touches nothing the entities hold.
  std::string out;
  // A first guess only: entities can make the result longer, as "a<b" grows from 3 to 6
  // characters.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r':
      case '\n': break;
      default: out += c;
    }
  }
  return out;
}

std::string XmlDateTime(const DateTime& t) {
  // A four-digit year gives 19 characters plus the terminator, e.g. 2024/03/05 07:04:09; snprintf
  // cuts anything beyond the buffer.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

void AppendXmlEntry(std::string& document, const BlogRec& e,
                    const std::unordered_map<int32_t, std::string>& titles, Log* log) {
  document += "\t<BlogEntry>";
  document += kEol;
  // The field of kXmlEntryFields[index] as the document can hold it.
  auto text = [&](std::size_t index, const std::string* value) {
    if (!value) return std::string();
    bool replaced = false;
    std::string held = HoldableText(*value, &replaced);
    if (replaced && log) {
      bool ignored = false;
      // The title goes through HoldableText here as well, so the log line stays printable; its own
      // replacements are reported under index 2.
      log->red("Entry " + std::to_string(e.BlogKey) + " \"" + HoldableText(e.BlogTitle, &ignored) +
               "\", " + kXmlEntryFields[index] +
               ": characters an XML file cannot hold (control characters, U+FFFE, U+FFFF or "
               "bytes that are not UTF-8) were replaced by U+FFFD.");
    }
    return EscapeXmlText(held);
  };
  // A braced list is evaluated left to right, so the red lines appear in field order.
  const std::string values[18] = {std::to_string(e.BlogKey),
                                  XmlDateTime(e.BlogDateTime),
                                  text(2, &e.BlogTitle),
                                  text(3, &e.BlogText),
                                  text(4, CategoryTitle(e.BlogCategory, titles)),
                                  text(5, CategoryTitle(e.BlogCategory2, titles)),
                                  text(6, CategoryTitle(e.BlogCategory3, titles)),
                                  text(7, &e.BlogCoolURL),
                                  std::to_string(e.BlogPageType),
                                  text(9, &e.BlogPageName),
                                  text(10, &e.BlogTeaser),
                                  text(11, &e.BlogKeywords),
                                  text(12, &e.BlogSidebar),
                                  text(13, &e.BlogExtra1),
                                  text(14, &e.BlogExtra2),
                                  text(15, &e.BlogTitle1),
                                  text(16, &e.BlogTitle2),
                                  text(17, &e.BlogMetaDesc)};
  for (std::size_t i = 0; i < kXmlEntryFields.size(); ++i) AppendField(document, kXmlEntryFields[i], values[i]);
  document += "\t</BlogEntry>";
  document += kEol;
}

std::string BuildXmlDocument(ExportSource& source, Status& status, Log& log) {
  const auto titles = source.CategoryTitles();
  std::string document = "<LarkpageFile>";
  document += kEol;
  int count = 0;
  source.ForEachEntry([&](const BlogRec& e) {
    AppendXmlEntry(document, e, titles, &log);
    // Counted after the append, so the first message says 1 and a blog without entries gives none.
    status.message("Exporting Record  " + std::to_string(++count));
  });
  document += "</LarkpageFile>";
  document += kEol;
  return document;
}

}  // namespace lark
