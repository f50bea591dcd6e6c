// The template package reader and its slice tables on arbitrary files, checked against
// the format's own rules:
//  - lines hold every byte before the first NUL except the line breaks, and writing
//    them back and reading again gives the same lines; the file reader agrees;
//  - a slice table's fields hold no separator or encoded line break, and a record
//    written from them reads back as the same fields;
//  - the description and the attached-file records read back as written, and their
//    hexadecimal content decodes exactly when it is whole pairs of hex digits;
//  - a name that passes the safe-name rule stays one component inside its folder;
//  - every slice of every template expands without trouble.
#include <algorithm>
#include <cctype>

#include "base/safe_name.h"
#include "fuzz/fuzz_support.h"
#include "templates/expand.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

bool HasAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

void CheckLines(std::string_view bytes, const std::vector<std::string>& lines) {
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  const auto breaks = static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }));
  std::size_t kept = 0;
  for (const std::string& line : lines) {
    LARK_FUZZ_CHECK(!HasAny(line, std::string_view("\r\n\0", 3)));
    kept += line.size();
  }
  LARK_FUZZ_CHECK(kept + breaks == text.size());
  LARK_FUZZ_CHECK(SplitPackageLines(JoinPackageLines(lines)) == lines);
}

// Through a real file, as the generator, the packager and the options dialog read it.
void CheckFileReading(std::string_view bytes, const std::vector<std::string>& lines) {
  const fs::path file = fuzz::ScratchFolder::path() / "package.tem";
  fuzz::WriteScratchFile(file, bytes);
  std::vector<std::string> read;
  const PackageCheck fromFile = CheckPackageFile(file, &read);
  const PackageCheck fromLines = CheckPackageLines(lines);
  LARK_FUZZ_CHECK(read == lines);
  LARK_FUZZ_CHECK(fromFile.result == fromLines.result && fromFile.record == fromLines.record);
  LARK_FUZZ_CHECK(fromFile.result != PackageCheck::Missing);
  LARK_FUZZ_CHECK(LoadCheckMessage(fromFile, file.string()).empty() == fromFile.good());
  LARK_FUZZ_CHECK(PackagerCheckMessage(fromFile, file.string()).empty() == fromFile.good());
  if (fromLines.result == PackageCheck::DamagedRecord)
    LARK_FUZZ_CHECK(fromLines.record >= 1 && fromLines.record <= 10);
}

void CheckSliceTables(const TemplatePackage& package) {
  for (std::size_t t = 0; t < package.tables.size(); ++t) {
    const SliceTable& table = package.tables[t];
    for (const std::string& field : table)
      LARK_FUZZ_CHECK(!HasAny(field, "\x01\x02\x03"));
    LARK_FUZZ_CHECK(SplitTemplateRecord(JoinTemplateRecord(table)) == table);
    // A template without a record of its own is drawn with the Default Layout.
    const std::string& own = t + 1 < package.lines.size() ? package.lines[t + 1] : std::string();
    if (RecordLength(own) < 50) LARK_FUZZ_CHECK(table == package.tables[0]);
  }
}

void CheckDescription(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const std::string text = DescriptionText(lines[0]);
  LARK_FUZZ_CHECK(DescriptionText(DescriptionRecord(text)) == text);
  if (lines[0].size() >= 2)
    LARK_FUZZ_CHECK(DescriptionRecord(text).substr(2) == lines[0].substr(2));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void CheckAttachedFile(const std::string& line) {
  const std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
  if (!file) return;
  LARK_FUZZ_CHECK(!HasAny(file->name, "\x01") && !HasAny(file->hex, "\x01"));
  const std::string record = AttachedFileRecord(file->name, file->hex);
  if (RecordLength(record) > 10) {
    const std::optional<AttachedFile> again = ParseAttachedFileRecord(record);
    LARK_FUZZ_CHECK(again && again->name == file->name && again->hex == file->hex);
  }

  const std::optional<std::string> bytes = DecodeHex(file->hex);
  const bool wholePairs =
      file->hex.size() % 2 == 0 &&
      std::all_of(file->hex.begin(), file->hex.end(),
                  [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  LARK_FUZZ_CHECK(bytes.has_value() == wholePairs);
  if (bytes) {
    LARK_FUZZ_CHECK(BytesToHex(*bytes) == Upper(file->hex));
    LARK_FUZZ_CHECK(HexToBytes(file->hex) == *bytes);
  } else {
    LARK_FUZZ_CHECK(HexToBytes(file->hex).empty());
  }

  // Package members are written into the output folder under their own names.
  if (IsSafeLeafName(file->name)) {
    const fs::path folder = "/output";
    const fs::path target = (folder / file->name).lexically_normal();
    LARK_FUZZ_CHECK(target.parent_path() == folder);
    LARK_FUZZ_CHECK(target.filename() == file->name);
  }
}

// The page of each template as the generator puts it together, with plain values.
void ExpandEveryTemplate(const TemplatePackage& package) {
  templateEntryVars entry;
  entry.id = "7";
  entry.title = "Title";
  entry.text = "Text";
  templatePageVars page;
  page.title = "Page";
  page.pageKind = kPageKindEntry;
  templateGlobalVars site;
  site.blogTitle = "Blog";
  for (int t = kDefaultLayout; t <= kStaticPagesTemplate; ++t) {
    std::string text;
    for (int s = kStartOfPage; s <= kEndOfPage; ++s) AppendSlice(text, package, t, s, entry);
    const std::string done = ResolveCommandsWith(SubstitutePageVariables(text, page, site), 1);
    // No value above is longer than twice the name it stands for, nor holds a name.
    LARK_FUZZ_CHECK(done.size() <= 2 * text.size() + 64);
  }
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::string_view bytes = fuzz::AsText(data, size);
  TemplatePackage package;
  package.lines = SplitPackageLines(bytes);
  CheckLines(bytes, package.lines);
  CheckFileReading(bytes, package.lines);
  BuildSliceTables(package);
  CheckSliceTables(package);
  CheckDescription(package.lines);
  for (const std::string& line : package.lines) CheckAttachedFile(line);
  ExpandEveryTemplate(package);
  return 0;
}
