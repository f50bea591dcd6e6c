// The version file of the update site: one record of seven fields separated by "|".
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace lark {

// Field 2: the newest release's update level; 5: the archive's checksum (absolute
// value); 6: its MD5 digest; 7: "eof" when the file is complete. Fields 1, 3 and 4 are
// not used.
using VersionFields = std::array<std::string, 7>;

// Fifteen "|" are appended before the fields are taken from the left, so a short file
// still gives seven (empty) fields, and field 7 is exactly what stands between the sixth
// and the seventh "|": "eof" followed by a line break is not "eof".
VersionFields ReadVersionFile(std::string_view text);

// True when field 7 says the file is complete ("eof", letter case ignored), white space
// after it allowed: editors end the last line with a line break.
bool VersionFileComplete(const VersionFields& fields);

// A field as a whole number: an optional sign and decimal digits, nothing else. Throws
// LarkError "'<text>' is not a valid integer value" otherwise, with the text as
// ShownServerText gives it.
long long WholeNumber(const std::string& text);

// Text that came from a server, as a message may show it: at most 40 characters (then
// "..."), control characters as '?', so that a hostile file can neither flood a box nor
// break its lines.
std::string ShownServerText(std::string_view text);

}  // namespace lark
