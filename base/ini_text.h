// The text of an initialisation file: "[Section]" lines and "key=value" lines, every
// value plain text. The desktop's settings file is read and written through this, not
// through Qt's INI format, which decodes values of the form "@Variant(...)" as binary
// data of any registered type: one damaged line could then build arbitrary objects or
// ask for gigabytes at start.
//
// Reading: lines end at CR LF, CR or LF; a UTF-8 byte-order mark is skipped; spaces and
// tabs around a line, a key and a value are dropped; lines starting with ';' or '#' and
// lines without '=' or with nothing before it are passed over; of two equal keys the
// first counts. A value in double quotes loses them, and inside them \\ \" \t \n \r and
// \x followed by one to four hex digits stand for their characters (the form files
// written by earlier versions hold); a value starting with "@@" stands for one "@".
// Keys are "Section/Key", or the bare key before any section line.
//
// Writing gives back text that reads as the same keys and values.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lark {

using IniValues = std::vector<std::pair<std::string, std::string>>;

// Keys in the order of the file, each once.
IniValues ParseIniText(std::string_view text);

// One section line per section, sections and keys in the order given (a section's
// keys gathered where the section first appears). A key that no file could hold (an
// empty name, a line break or '=' in it, or one that would read as a comment or a
// section) is left out.
std::string FormatIniText(const IniValues& values);

}  // namespace lark
