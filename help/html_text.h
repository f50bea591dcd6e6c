// Turns a help topic's HTML into plain text for a terminal and for the viewer's search:
// tags dropped, entities decoded, white space collapsed as a browser would, paragraphs
// and headings apart by a blank line, list items marked "-" or numbered, table rows as
// cells joined by " | ", everything wrapped at a given width.
//
// It reads the small HTML the help is written in (headings, paragraphs, lists, tables,
// inline marks, links), not HTML at large: no scripts, forms or preformatted blocks.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lark::help {

inline constexpr std::size_t kHelpTextWidth = 78;

std::string HtmlToText(std::string_view html, std::size_t width = kHelpTextWidth);

// The text of an HTML document's <title>, entities decoded; empty when there is none.
std::string HtmlTitle(std::string_view html);

}  // namespace lark::help
