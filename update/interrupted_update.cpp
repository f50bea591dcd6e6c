/*
 * Shows what FinishInterruptedInstall found as information and an InstallError as an error, so
 * that failure does not reach the caller.
 */
#include "update/interrupted_update.h"

#include "updater/install_update.h"

namespace lark {

void ReportInterruptedUpdate(const std::filesystem::path& programFolder, Prompt& prompt) {
  try {
    const std::string found = DescribeInterruptedInstall(FinishInterruptedInstall(programFolder));
    if (!found.empty()) prompt.information(found);
  } catch (const InstallError& e) {
    prompt.error(e.what());
  }
}

}  // namespace lark
