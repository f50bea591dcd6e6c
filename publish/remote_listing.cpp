/*
 * Parses directory listing text into entries with a name, a directory flag and an optional size,
 * with one parser for MLSD replies and one for Unix-style listings. Both take their lines from a
 * shared splitter and pass over lines that do not fit instead of failing.
 */
#include "publish/remote_listing.h"

#include <sstream>

#include "base/text.h"

namespace lark {

namespace {

// Nineteen digits always fit in 64 unsigned bits, so std::stoull cannot throw on text accepted
// here.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 19 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // std::getline cuts at the line feed only; a carriage return left behind would become part of
    // the file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

}  // namespace

std::vector<RemoteEntry> ParseMlsd(const std::string& text) {
  std::vector<RemoteEntry> out;
  for (const std::string& line : Lines(text)) {
    // facts; facts; ... <space> name; the name may hold spaces and semicolons.
    std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    RemoteEntry entry;
    // Only the first blank separates: "type=file;size=12; a b.txt" yields size 12 and the name "a
    // b.txt".
    entry.name = line.substr(space + 1);
    std::string type;
    std::istringstream facts(line.substr(0, space));
    for (std::string fact; std::getline(facts, fact, ';');) {
      std::size_t eq = fact.find('=');
      if (eq == std::string::npos) continue;
      std::string key = AsciiLower(fact.substr(0, eq));
      std::string value = fact.substr(eq + 1);
      if (key == "type") type = AsciiLower(value);
      else if (key == "size" && AllDigits(value)) entry.size = std::stoull(value);
    }
    // The types cdir and pdir stand for the listed directory itself and its parent, not for
    // entries in it.
    if (type == "cdir" || type == "pdir" || entry.name.empty() || entry.name == "." ||
        entry.name == "..")
      continue;
    entry.directory = type == "dir";
    if (entry.directory) entry.size.reset();
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<RemoteEntry> ParseUnixListing(const std::string& text) {
  std::vector<RemoteEntry> out;
  for (const std::string& line : Lines(text)) {
    // mode links owner group size month day time-or-year name
    std::size_t pos = 0;
    std::vector<std::string> fields;
    while (fields.size() < 8) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      std::size_t end = line.find(' ', pos);
      if (end == std::string::npos) break;
      fields.push_back(line.substr(pos, end - pos));
      // pos is left on the blank after the field, so after the eighth field it marks the separator
      // before the name.
      pos = end;
    }
    if (fields.size() < 8 || pos >= line.size()) continue;  // "total 12" and the like
    // Exactly one blank separates the time from the name; more belong to the name.
    std::string name = line.substr(pos + 1);
    const char kind = fields[0].empty() ? '?' : fields[0][0];
    if (kind == 'l') {
      // A link is listed as "name -> target"; only the name is kept, and the entry gets no size.
      std::size_t arrow = name.find(" -> ");
      if (arrow != std::string::npos) name.erase(arrow);
    }
    if (name.empty() || name == "." || name == "..") continue;
    RemoteEntry entry;
    entry.name = name;
    entry.directory = kind == 'd';
    if (kind == '-' && AllDigits(fields[4])) entry.size = std::stoull(fields[4]);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace lark
