// Text helpers every layer shares. Text is UTF-8 in std::string; "characters" are code
// points. Letter case is folded for ASCII letters only: names, extensions and keywords
// of the program's own files are ASCII, and folding other scripts would need a locale.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lark {

// Without spaces and control characters (every byte up to ' ') at both ends.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
// Without spaces at both ends; other white space is kept.
std::string TrimSpaces(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string AsciiLower(std::string text);
std::string AsciiUpper(std::string text);

// The first n characters of a UTF-8 text; a sequence is never cut.
std::string CutToChars(const std::string& text, std::size_t n);
std::size_t CharCount(const std::string& text);
// Length of the well-formed UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

}  // namespace lark
