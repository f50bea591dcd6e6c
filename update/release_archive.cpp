/*
 * Changes the signatures in its own copy of the ZIP file, going by the central directory, then
 * loads the result with TZipFile and unpacks each member it finds. Bytes that fail any check are
 * never returned.
 */
#include "update/release_archive.h"

#include "base/errors.h"
#include "updater/zip_directory.h"
#include "updater/zip_file.h"

namespace lark {

std::string ToUpdateArchive(std::string zip) {
  const auto directory = zip::ReadCentralDirectory(zip);
  if (directory.empty()) throw LarkError("This is not a ZIP file with members (no central directory was found).");
  for (const auto& [offset, entry] : directory) {
    if (zip.size() - offset < 4 || zip.compare(offset, 4, "PK\x03\x04", 4) != 0)
      throw LarkError("The ZIP file is damaged or already an update archive: no local header at offset " +
                      std::to_string(offset) + ".");
    zip[offset] = 'W';
    zip[offset + 1] = 'Q';
  }
  // The updater must find every member the directory lists, each one whole.
  TZipFile check;
  try {
    check.LoadFromBytes(zip);
    for (int i = 0; i < check.Count(); ++i) (void)check.Content(i);
  } catch (const ZipFileError& e) {
    throw LarkError(std::string("The updater could not read the result: ") + e.what());
  }
  // The reader can find fewer members without raising an error, so the counts are compared as
  // well: 2 found of 3 listed is refused.
  if (static_cast<std::size_t>(check.Count()) != directory.size())
    throw LarkError("The updater would find " + std::to_string(check.Count()) + " of the " +
                    std::to_string(directory.size()) + " members (the first must start the file).");
  return zip;
}

}  // namespace lark
