// The .tem file format: one record per line, fields separated by 0x01, line breaks
// inside a text stored as 0x02 (LF) and 0x03 (CR), attached files as hexadecimal.
// Readers split lines at CR LF, lone CR or lone LF and stop at a NUL byte; writers end
// every line with CR LF. The bytes 0x01 to 0x03 themselves have no escape.
//
// PackageReader/PackageWriter in one place: the generator, the packager and the
// template options dialog all read and check packages through these functions.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "templates/package.h"

namespace lark {

inline constexpr char kFieldSeparator = '\x01';
inline constexpr char kEncodedLF = '\x02';
inline constexpr char kEncodedCR = '\x03';

// ---- Lines -----------------------------------------------------------------------

std::vector<std::string> SplitPackageLines(std::string_view bytes);
// Every line followed by CR LF.
std::string JoinPackageLines(const std::vector<std::string>& lines);
// Throws LarkError when the file cannot be read.
std::vector<std::string> ReadPackageFile(const std::filesystem::path& path);
// Written whole or not at all; throws LarkError when it cannot be written.
void WritePackageFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// The ten lines of an empty package: "0" 0x01 to "9" 0x01.
std::vector<std::string> NewPackageLines();

// ---- Fields ----------------------------------------------------------------------

// LF -> 0x02, CR -> 0x03, and back.
std::string EncodeLineBreaks(std::string_view text);
std::string DecodeLineBreaks(std::string_view text);

// A template record as ten decoded fields: line breaks restored, split at 0x01 (the
// text after the last 0x01 dropped), padded with empty fields to ten. Fields beyond
// ten are dropped.
SliceTable SplitTemplateRecord(std::string_view line);
// The record line of ten fields, each followed by 0x01, line breaks encoded.
std::string JoinTemplateRecord(const SliceTable& fields);

// The description record (line 0) as text, and back.
std::string DescriptionText(std::string_view line0);
std::string DescriptionRecord(std::string_view text);

// Length of a record as the format counts it: characters, not bytes.
std::size_t RecordLength(std::string_view line);

struct AttachedFile {
  std::string name;
  std::string hex;
};
// An attached-file record: begins with "A" and is longer than 10 characters; name up
// to the first 0x01 after "A" 0x01, content up to the next. nullopt for other lines.
std::optional<AttachedFile> ParseAttachedFileRecord(std::string_view line);
std::string AttachedFileRecord(std::string_view name, std::string_view hex);

// ---- The package check -------------------------------------------------------------

struct PackageCheck {
  enum Result { Good, Missing, TooShort, DamagedRecord };
  Result result = Good;
  int record = 0;  // for DamagedRecord: the first bad line's number + 1
  bool good() const { return result == Good; }
};

// Checks lines already read: at least ten, line n of the first ten begins with digit n.
PackageCheck CheckPackageLines(const std::vector<std::string>& lines);
// Reads and checks a file; `lines` receives what was read. A file that is missing, a
// folder or unreadable is Missing.
PackageCheck CheckPackageFile(const std::filesystem::path& path,
                              std::vector<std::string>* lines = nullptr);

// The check's message in the wording of each place that checks. Empty for Good.
// The generator's loading (path in square brackets, "can not be used").
std::string LoadCheckMessage(const PackageCheck& check, const std::string& path);
// The packager's Open ("can not be edited"); a missing file is reported by the caller.
std::string PackagerCheckMessage(const PackageCheck& check, const std::string& path);
// The template options dialog's "Add New Templates" ("can not be used").
std::string OptionsCheckMessage(const PackageCheck& check, const std::string& path);

}  // namespace lark
