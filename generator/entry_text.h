// Text helpers of the pages: trimming, line-break formatting of entry bodies and the
// plain-text summary used for article teasers and feeds.
#pragma once
#include <string>
#include <string_view>

namespace lark {

// With HTML formatting on, CR LF CR LF becomes "<P>" and every other CR LF "<BR>";
// with it off the text is returned unchanged.
std::string FormatEntryText(std::string_view text, bool htmlFormatting);

// The text without its tags, cut at the first space after 256 kept characters, with
// "..." appended when more than 240 characters were kept. Characters are code points.
std::string SummarizeText(std::string_view text);

// Replaces every occurrence of `from` (not empty) with `to` in one left-to-right sweep.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace lark
