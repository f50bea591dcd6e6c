#include "generator/entry_text.h"

#include <md4c-html.h>

#include <cctype>
#include <string>

namespace lark {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    // An empty `from` would be found at pos again and again without moving it, and the loop would
    // not end.
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

EntryFormat EntryFormatOf(int htmlFormattingOption) {
  switch (htmlFormattingOption) {
    case 1: return EntryFormat::LineBreaks;
    case 2: return EntryFormat::Markdown;
    default: return EntryFormat::OwnHtml;
  }
}

namespace {

std::string RenderMarkdown(std::string_view text) {
  std::string html;
  html.reserve(text.size() + text.size() / 4);
  auto append = [](const MD_CHAR* piece, MD_SIZE size, void* out) {
    static_cast<std::string*>(out)->append(piece, size);
  };
  // md4c fails only when it cannot allocate; the page then shows the text as typed
  // rather than nothing.
  if (md_html(text.data(), static_cast<MD_SIZE>(text.size()), append, &html, MD_DIALECT_GITHUB,
              MD_HTML_FLAG_SKIP_UTF8_BOM) != 0)
    return std::string(text);
  return html;
}

}  // namespace

std::string FormatEntryText(std::string_view text, EntryFormat format) {
  switch (format) {
    case EntryFormat::LineBreaks:
      // Pairs go first: once single CR LFs were replaced, no pair would be left. Three in a row
      // give a paragraph tag and then a break tag.
      return ReplaceAll(ReplaceAll(text, "\r\n\r\n", "<P>"), "\r\n", "<BR>");
    case EntryFormat::Markdown: return RenderMarkdown(text);
    case EntryFormat::OwnHtml: break;
  }
  return std::string(text);
}

namespace {

// Tags that end a line of text where they stand: a summary that drops them keeps a space
// in their place, or the words on either side run together ("warbler,two").
bool BreaksText(std::string_view text, std::size_t lt) {
  std::size_t i = lt + 1;
  if (i < text.size() && text[i] == '/') ++i;
  std::size_t end = i;
  while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
  std::string name(text.substr(i, end - i));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kBreaking[] = {"p", "br", "div", "li", "ul", "ol", "h1", "h2", "h3",
                                          "h4", "h5", "h6", "tr", "td", "th", "blockquote",
                                          "pre", "hr", "dt", "dd", "table", "section", "article"};
  for (const char* tag : kBreaking)
    if (name == tag) return true;
  return false;
}

}  // namespace

std::string SummarizeText(std::string_view text) {
  std::string out;
  std::size_t kept = 0;  // code points taken
  bool inTag = false;
  bool spaceDue = false;  // a breaking tag stood between the last character taken and the next
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto byte = static_cast<unsigned char>(ch);
    if (kept >= 256 && ch == ' ') break;
    if (ch == '<') {
      inTag = true;
      if (BreaksText(text, i)) spaceDue = true;
      continue;
    }
    if (ch == '>') {
      inTag = false;
      continue;
    }
    if (inTag) continue;
    if (spaceDue) {
      spaceDue = false;
      const bool spaced = out.empty() || std::isspace(static_cast<unsigned char>(out.back())) ||
                          std::isspace(byte);
      if (!spaced) {
        if (kept >= 256) break;  // the cut falls where the space would be
        out += ' ';
        ++kept;
      }
    }
    out += ch;
    if ((byte & 0xC0) != 0x80) ++kept;  // continuation bytes belong to their lead byte
  }
  if (kept > 240) out += "...";
  return out;
}

}  // namespace lark
