/*
 * Builds the Markdown text that replaces a selection, as plain string work with no state kept
 * between calls. MarkdownWrap also reports a caret offset; the link, image and table builders
 * return text alone. Selections and captions go in as they are, without escaping.
 */
#include "editors/markdown_insert.h"

#include <algorithm>
#include <vector>

namespace lark {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Yields at least one line, so a list mark on an empty selection still writes one marker. A
// selection ending in a line break has an empty last line, which gets a marker too.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(kCrLf, start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kCrLf.size();
  }
}

}  // namespace

Insertion MarkdownWrap(MarkdownMark mark, std::string_view selection, bool atLineStart) {
  Insertion r;
  if (mark == MarkdownMark::Bold || mark == MarkdownMark::Italic) {
    const std::string_view m = mark == MarkdownMark::Bold ? "**" : "*";
    r.text.append(m).append(selection);
    // Taken before the closing mark is added: bold on "word" has 6 bytes here, so the caret goes
    // to 8, behind "**word**"; with nothing selected it stays at 2, inside "****".
    r.caret = selection.empty() ? r.text.size() : r.text.size() + m.size();
    r.text.append(m);
    return r;
  }
  if (!atLineStart) r.text.append(kCrLf);
  const std::vector<std::string_view> lines = Lines(selection);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) r.text.append(kCrLf);
    if (mark == MarkdownMark::OrderedList)
      r.text.append(std::to_string(i + 1)).append(". ");
    else
      r.text.append("- ");
    r.text.append(lines[i]);
  }
  r.caret = r.text.size();
  return r;
}

std::string MarkdownLink(std::string_view url, std::string_view caption) {
  std::string r = "[";
  r.append(caption.empty() ? url : caption).append("](").append(url).append(")");
  return r;
}

std::string MarkdownImage(std::string_view name, std::string_view alt, std::string_view selection) {
  std::string r = "![";
  r.append(alt).append("](").append(name).append(")").append(selection);
  return r;
}

std::string MarkdownTable(int rows, int columns, std::string_view selection) {
  // Zero or negative counts become 1, so there is always a header row for the delimiter row to
  // follow.
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  auto row = [columns](std::string_view cell) {
    std::string line = "|";
    for (int c = 0; c < columns; ++c) line.append(" ").append(cell).append(" |");
    return line;
  };
  std::string r(kCrLf);
  r.append(kCrLf).append(row("  ")).append(kCrLf).append(row("---"));
  for (int i = 1; i < rows; ++i) r.append(kCrLf).append(row("  "));
  r.append(kCrLf).append(kCrLf).append(selection);
  return r;
}

}  // namespace lark
