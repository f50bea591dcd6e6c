// Text helpers of the pages: trimming, line-break formatting of entry bodies and the
// plain-text summary used for article teasers and feeds.
#pragma once
#include <string>
#include <string_view>

namespace lark {

// How entry bodies are written, option "HTML Formatting" (201).
enum class EntryFormat {
  OwnHtml = 0,     // "I will enter my own HTML code.": used as typed
  LineBreaks = 1,  // "Larkpage will try to format each entry."
  Markdown = 2,    // "I will write Markdown."
};
// An unknown value counts as the author's own HTML, which changes nothing.
EntryFormat EntryFormatOf(int htmlFormattingOption);

// Own HTML is returned unchanged. Line breaks: CR LF CR LF becomes "<P>" and every
// other CR LF "<BR>". Markdown (CommonMark with GitHub's tables, strike-through,
// task lists and bare links) is rendered to HTML; HTML written in it passes through.
std::string FormatEntryText(std::string_view text, EntryFormat format);

// The text without its tags, cut at the first space after 256 kept characters, with
// "..." appended when more than 240 characters were kept. Characters are code points.
std::string SummarizeText(std::string_view text);

// Replaces every occurrence of `from` (not empty) with `to` in one left-to-right sweep.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace lark
