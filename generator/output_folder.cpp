/*
 * Pure path joining: nothing on disk is read or created, and only the last extension is dropped.
 */
#include "generator/output_folder.h"

namespace lark {

std::filesystem::path OutputFolder(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& blogFile) {
  return programFolder / "HTML" / blogFile.stem();
}

}  // namespace lark
