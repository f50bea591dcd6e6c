// Texts made fit for files that cannot hold every byte a blog file may: XML 1.0 has no
// place for NUL, the other control characters but TAB, LF and CR, U+FFFE and U+FFFF, or
// bytes that are not UTF-8; spreadsheet readers cut a cell at a NUL or refuse the file.
// Each such byte or character becomes U+FFFD, the sign of a replaced character, so the
// text keeps its length in characters and the place of the damage stays visible.
#pragma once
#include <string>
#include <string_view>

namespace lark {

// The text with every unholdable part replaced; *replaced says whether there was one.
std::string HoldableText(std::string_view text, bool* replaced);
// CR LF and a lone CR as LF: the line break spreadsheet cells hold.
std::string LineBreaksAsLf(std::string_view text);

}  // namespace lark
