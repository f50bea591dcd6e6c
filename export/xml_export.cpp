/*
 * Serialises blog entries into one XML string. The category titles are fetched once, then the
 * source hands over its entries one by one, and each is appended to the same growing string. An
 * entry's element names and values sit in two parallel arrays joined by index, so their order must
 * agree. Free text and category titles are escaped before they reach the function that writes an
 * element, which adds its value unchanged.
 */
#include "export/xml_export.h"

#include <cstdio>

#include "store/export_source.h"

namespace lark {

// Position is the only link to the values array in AppendXmlEntry: a name added, removed or moved
// here needs the same change there.
const std::array<const char*, 18> kXmlEntryFields = {
    "BlogKey",      "BlogDateTime", "BlogTitle",    "BlogText",     "BlogCategory",
    "BlogCategory2", "BlogCategory3", "BlogCoolURL", "BlogPageType", "BlogPageName",
    "BlogTeaser",   "BlogKeywords", "BlogSidebar",  "BlogExtra1",   "BlogExtra2",
    "BlogTitle1",   "BlogTitle2",   "BlogMetaDesc"};

namespace {

constexpr const char* kEol = "\r\n";

// The value goes in as it is, so the caller must have escaped it.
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

std::string CategoryTitle(int32_t key, const std::unordered_map<int32_t, std::string>& titles) {
  if (key < 1) return {};
  auto found = titles.find(key);
  // The title comes back already escaped; escaping it again would turn "&amp;" into "&amp;amp;".
  return found == titles.end() ? std::string() : EscapeXmlText(found->second);
}

}  // namespace

std::string EscapeXmlText(std::string_view text) {
  // One pass gives the same result as the replacements one after the other: "&" goes
  // first there, so the entities the later ones bring in are not escaped again, and
  // deleting CR and LF last touches nothing the entities hold.
  std::string out;
  // Only a starting size, since entities can make the result longer.
  out.reserve(text.size());
  // Works byte by byte, which is sound for UTF-8: bytes of multi-byte characters are all above 127
  // and match no case. For example, a<b, CR, LF, c becomes a&lt;bc.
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
  char buf[40];
  // Zero padding keeps the width fixed for years up to 9999: 5 March 2024, 7:04:09 gives
  // "2024/03/05 07:04:09".
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

void AppendXmlEntry(std::string& document, const BlogRec& e,
                    const std::unordered_map<int32_t, std::string>& titles) {
  document += "\t<BlogEntry>";
  document += kEol;
  // Numbers and the date hold no markup characters, so they skip the escaping. With fewer than 18
  // initialisers the rest would silently be empty strings.
  const std::string values[18] = {std::to_string(e.BlogKey),
                                  XmlDateTime(e.BlogDateTime),
                                  EscapeXmlText(e.BlogTitle),
                                  EscapeXmlText(e.BlogText),
                                  CategoryTitle(e.BlogCategory, titles),
                                  CategoryTitle(e.BlogCategory2, titles),
                                  CategoryTitle(e.BlogCategory3, titles),
                                  EscapeXmlText(e.BlogCoolURL),
                                  std::to_string(e.BlogPageType),
                                  EscapeXmlText(e.BlogPageName),
                                  EscapeXmlText(e.BlogTeaser),
                                  EscapeXmlText(e.BlogKeywords),
                                  EscapeXmlText(e.BlogSidebar),
                                  EscapeXmlText(e.BlogExtra1),
                                  EscapeXmlText(e.BlogExtra2),
                                  EscapeXmlText(e.BlogTitle1),
                                  EscapeXmlText(e.BlogTitle2),
                                  EscapeXmlText(e.BlogMetaDesc)};
  for (std::size_t i = 0; i < kXmlEntryFields.size(); ++i) AppendField(document, kXmlEntryFields[i], values[i]);
  document += "\t</BlogEntry>";
  document += kEol;
}

std::string BuildXmlDocument(ExportSource& source, Status& status) {
  const auto titles = source.CategoryTitles();
  std::string document = "<LarkpageFile>";
  document += kEol;
  int count = 0;
  source.ForEachEntry([&](const BlogRec& e) {
    AppendXmlEntry(document, e, titles);
    // The count is raised before it is shown, so the first entry reports 1.
    status.message("Exporting Record  " + std::to_string(++count));
  });
  // With no entries the document is just the opening and closing root lines.
  document += "</LarkpageFile>";
  document += kEol;
  return document;
}

}  // namespace lark
