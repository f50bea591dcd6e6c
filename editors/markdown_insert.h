// What the HTML bar puts in place of the selection when the blog's entries are written
// in Markdown: the same buttons, the marks that Markdown renders. Texts are UTF-8 with
// CR LF line breaks, the form entry texts are stored in.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lark {

// Inserted text and where the caret goes in it (a byte offset).
struct Insertion {
  std::string text;
  std::size_t caret = 0;
};

enum class MarkdownMark { Bold, Italic, OrderedList, UnorderedList, ListItem };

// Bold and italic wrap the selection; with nothing selected the caret lands between
// the marks, ready for the word. The list marks number or bullet every selected line;
// a list starts on a line of its own, so a break comes first unless the caret is at
// the start of a line.
Insertion MarkdownWrap(MarkdownMark mark, std::string_view selection, bool atLineStart);

// [caption](url); without a caption the address is its own caption.
std::string MarkdownLink(std::string_view url, std::string_view caption);
// ![alt](name), then the selection.
std::string MarkdownImage(std::string_view name, std::string_view alt, std::string_view selection);
// A table of `rows` rows (the first its header) and `columns` empty cells each, set
// apart by blank lines, then the selection.
std::string MarkdownTable(int rows, int columns, std::string_view selection);

}  // namespace lark
