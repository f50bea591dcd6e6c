/*
 * Cuts the version file's text into seven fields and turns them into values the update check can
 * compare. Missing fields come out empty instead of failing, so completeness is tested before a
 * number is read: WholeNumber throws on an empty field.
 */
#include "update/version_file.h"

#include <cerrno>
#include <cstdlib>

#include "base/errors.h"
#include "base/safe_name.h"

namespace lark {

VersionFields ReadVersionFile(std::string_view text) {
  // Seven fields need seven bars, so find succeeds each time: "a|9" gives "a", "9" and five empty
  // fields.
  const std::string padded = std::string(text) + std::string(15, '|');
  VersionFields fields;
  std::size_t start = 0;
  for (std::string& field : fields) {
    const std::size_t bar = padded.find('|', start);
    field = padded.substr(start, bar - start);
    start = bar + 1;
  }
  return fields;
}

bool VersionFileComplete(const VersionFields& fields) {
  std::string_view end = fields[6];
  while (!end.empty() && (end.back() == ' ' || end.back() == '\t' || end.back() == '\r' || end.back() == '\n'))
    end.remove_suffix(1);
  return end.size() == 3 && (end[0] | 0x20) == 'e' && (end[1] | 0x20) == 'o' && (end[2] | 0x20) == 'f';
}

long long WholeNumber(const std::string& text) {
  std::size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  bool digits = at < text.size();
  for (std::size_t i = at; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') digits = false;
  // strtoll reports overflow through errno and leaves it alone on success, so an old ERANGE must
  // be cleared first.
  errno = 0;
  const long long value = digits ? std::strtoll(text.c_str(), nullptr, 10) : 0;
  if (!digits || errno == ERANGE) throw LarkError("'" + ShownServerText(text) + "' is not a valid integer value");
  return value;
}

std::string ShownServerText(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string shown = PrintableName(std::string(text.substr(0, kLongest)));
  if (text.size() > kLongest) shown += "...";
  return shown;
}

}  // namespace lark
