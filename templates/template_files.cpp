// Extraction of the package's attached files into the output folder. They are tracked
// in tblPages by the generation run's tracker, by the same rules as every generated page.
#include <optional>

#include "base/safe_name.h"
#include "store/crc32.h"
#include "store/stored_files.h"
#include "templates/hex.h"
#include "templates/package.h"
#include "templates/package_format.h"

namespace lark {

void ExtractTemplateFiles(const TemplatePackage& package, StoreHandle db,
                          TrackedFiles& out, Log& log, Prompt& prompt) {
  log.plain("Processing Template Package...");
  for (const std::string& line : package.lines) {
    std::optional<AttachedFile> file = ParseAttachedFileRecord(line);
    if (!file) continue;
    const std::string& name = file->name;
    if (!IsSafeLeafName(name)) {
      log.red("*** Error: template file name \"" + PrintableName(name) +
              "\" is not a plain file name; it is not extracted ***");
      continue;
    }
    log.plain("...Extracting Template File " + name);
    if (BlogHasPictureOrFile(db, name)) {
      log.plain("...Note: Template file " + name + " is overriden by Pictures or Files");
      continue;
    }
    // Content that does not decode has no version to claim: no row says it was made.
    std::optional<std::string> bytes = DecodeHex(file->hex);
    if (!bytes ||
        out.TrackFile(name, CalculateCRC32String(*bytes), [&] { return *bytes; },
                      TrackCounter::Files) == TrackOutcome::Failed)
      prompt.error("Error extracting " + name + " from template package. Sorry.");
  }
  log.plain("Processing Template Package complete...");
}

}  // namespace lark
