// Whether an entry written as "own HTML" was meant to have paragraphs: blank lines set
// its paragraphs apart, yet no tag makes them paragraphs, so its page would show one
// run-on paragraph.
#pragma once
#include <string_view>

namespace lark {

// True when a blank line (empty or only blanks) stands between two lines with text and
// the text holds no paragraph, line-break or block tag (<p>, <br>, <div>, <table>, lists,
// headings, <pre>, <blockquote>; any letter case).
bool LooksUnformatted(std::string_view text);

}  // namespace lark
