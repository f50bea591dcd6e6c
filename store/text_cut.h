// Cutting stored texts to their field size without breaking a UTF-8 sequence.
#pragma once
#include <cstddef>
#include <string>

namespace lark {

// The first n characters (code points) of a UTF-8 text.
std::string CutToChars(const std::string& text, std::size_t n);

// Number of characters (code points) in a UTF-8 text.
std::size_t CharCount(const std::string& text);

}  // namespace lark
