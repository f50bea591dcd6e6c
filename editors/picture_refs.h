// The pictures an entry's text shows: the addresses of its img tags (src) and of its
// Markdown images, in the order they first appear, so that the entry editor can show
// them beside the text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lark {

struct PictureRef {
  std::string name;          // the address with its %-escapes read, as a blog name
  std::size_t offset = 0;    // where the address starts in the text (bytes)
  std::size_t length = 0;    // its length in the text
  bool plainName = false;    // no folder and no scheme: it can only be a blog picture
};

// Each address once (letter case ignored), at its first place.
std::vector<PictureRef> PictureRefsIn(std::string_view text);

}  // namespace lark
