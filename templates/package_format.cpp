// Reading, writing and checking .tem files.
#include "templates/package_format.h"

#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/text.h"

namespace lark {

namespace fs = std::filesystem;

// A break ends a line rather than starting one, so a final break adds no empty line and empty
// input gives none. "a", CR LF, "b", LF, LF, "c" gives "a", "b", "", "c": the blank line between
// the two LFs is kept, because record numbers are line positions.
std::vector<std::string> SplitPackageLines(std::string_view bytes) {
  // A NUL byte ends the text, as it would for a reader of C strings.
  if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::size_t n = bytes.size();
  while (start < n) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break. Without this step every line written by JoinPackageLines would be
    // followed by an empty one, and the record digits would no longer match their lines.
    if (bytes[end] == '\r' && start < n && bytes[start] == '\n') ++start;
  }
  return lines;
}

// A line must not hold a raw CR or LF, as it would read back as two lines; texts go through
// EncodeLineBreaks first.
std::string JoinPackageLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> ReadPackageFile(const fs::path& path) {
  return SplitPackageLines(ReadWholeFile(path));
}

void WritePackageFile(const fs::path& path, const std::vector<std::string>& lines) {
  WriteFileAtomically(path, JoinPackageLines(lines));
}

std::vector<std::string> NewPackageLines() {
  std::vector<std::string> lines;
  // The braces make a two-character string, the digit and 0x01. With parentheses the digit would
  // be taken as a count: '0' would give 48 separators.
  for (char d = '0'; d <= '9'; ++d) lines.push_back(std::string{d, kFieldSeparator});
  return lines;
}

// One byte replaces one byte, so the length stays the same and CR LF becomes 0x03 0x02, in that
// order.
std::string EncodeLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n') c = kEncodedLF;
    else if (c == '\r') c = kEncodedCR;
  }
  return out;
}

std::string DecodeLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == kEncodedLF) c = '\n';
    else if (c == kEncodedCR) c = '\r';
  }
  return out;
}

SliceTable SplitTemplateRecord(std::string_view line) {
  SliceTable fields;
  std::size_t count = 0, start = 0;
  while (count < fields.size()) {
    std::size_t sep = line.find(kFieldSeparator, start);
    // For "1" 0x01 "a" 0x02 "b" 0x01 "tail", field 0 is "1", field 1 is "a", LF, "b", and "tail"
    // has no separator after it, so it never becomes a field.
    if (sep == std::string_view::npos) break;  // the text after the last 0x01 is dropped
    fields[count++] = DecodeLineBreaks(line.substr(start, sep - start));
    start = sep + 1;
  }
  return fields;
}

// Field 0 comes first in the line, so it has to begin with the record's digit for
// CheckPackageLines to accept the result.
std::string JoinTemplateRecord(const SliceTable& fields) {
  std::string line;
  for (const std::string& f : fields) {
    line += EncodeLineBreaks(f);
    line += kFieldSeparator;
  }
  return line;
}

std::string DescriptionText(std::string_view line0) {
  // The length test guards substr, which throws when the start lies past the end, as with a line
  // of one byte.
  return DecodeLineBreaks(line0.size() >= 2 ? line0.substr(2) : std::string_view{});
}

std::string DescriptionRecord(std::string_view text) {
  return std::string("0") + kFieldSeparator + EncodeLineBreaks(text);
}

std::size_t RecordLength(std::string_view line) { return CharCount(std::string(line)); }

std::optional<AttachedFile> ParseAttachedFileRecord(std::string_view line) {
  // The length test also makes the substr(2) below valid. The name "a.gif" with content "FF" makes
  // 1 + 1 + 5 + 1 + 2 + 1 = 11 characters, just enough.
  if (line.empty() || line[0] != 'A' || RecordLength(line) <= 10) return std::nullopt;
  // Three separators appended so that a record without its closing ones still parses.
  std::string rest(line.substr(2));
  // With these, neither find below can fail. For "logo.gif" 0x01 "4749" 0x01 they stop at 8 and
  // 13, so the content is the 4 bytes from 9; a bare name gives empty content.
  rest.append(3, kFieldSeparator);
  std::size_t first = rest.find(kFieldSeparator);
  std::size_t second = rest.find(kFieldSeparator, first + 1);
  return AttachedFile{rest.substr(0, first), rest.substr(first + 1, second - first - 1)};
}

std::string AttachedFileRecord(std::string_view name, std::string_view hex) {
  std::string line("A");
  line += kFieldSeparator;
  line += name;
  line += kFieldSeparator;
  line += hex;
  line += kFieldSeparator;
  return line;
}

PackageCheck CheckPackageLines(const std::vector<std::string>& lines) {
  if (lines.size() < 10) return {PackageCheck::TooShort, 0};
  for (int n = 0; n < 10; ++n) {
    const std::string& l = lines[static_cast<std::size_t>(n)];
    if (l.empty() || l[0] != static_cast<char>('0' + n))
      return {PackageCheck::DamagedRecord, n + 1};
  }
  return {};
}

PackageCheck CheckPackageFile(const fs::path& path, std::vector<std::string>* lines) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the path cannot be examined.
  if (!fs::is_regular_file(path, ec)) return {PackageCheck::Missing, 0};
  std::vector<std::string> read;
  try {
    read = ReadPackageFile(path);
  } catch (const LarkError&) {
    return {PackageCheck::Missing, 0};
  }
  PackageCheck check = CheckPackageLines(read);
  // The lines are handed over even when the check found damage, so callers must look at the result
  // first. On Missing, `lines` is left untouched.
  if (lines) *lines = std::move(read);
  return check;
}

namespace {

// The ending is used only for damaged packages; the text for a missing one is fixed. Good gives an
// empty string.
std::string CheckMessage(const PackageCheck& check, const std::string& shownPath,
                         const std::string& ending) {
  switch (check.result) {
    case PackageCheck::Good: return {};
    case PackageCheck::Missing:
      return "Error. I can not find the " + shownPath + " Template Package. Sorry";
    case PackageCheck::TooShort:
      return "Error. Template Package " + shownPath + " is damaged and " + ending;
    case PackageCheck::DamagedRecord:
      return "Error. Template Package " + shownPath + " is damaged at record " +
             std::to_string(check.record) + " and " + ending;
  }
  return {};
}

}  // namespace

std::string LoadCheckMessage(const PackageCheck& check, const std::string& path) {
  return CheckMessage(check, "[" + path + "]", "can not be used. Sorry");
}

std::string PackagerCheckMessage(const PackageCheck& check, const std::string& path) {
  return CheckMessage(check, path, "can not be edited. Sorry");
}

std::string OptionsCheckMessage(const PackageCheck& check, const std::string& path) {
  return CheckMessage(check, path, "can not be used. Sorry");
}

}  // namespace lark
