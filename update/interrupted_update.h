// The main program's look at its program folder when it starts: an installation of an
// update that was killed while it ran is finished or undone (as the next run of the
// updater would), and the person is told what was found.
#pragma once
#include <filesystem>

#include "base/prompt.h"

namespace lark {

// Says nothing when no installation was interrupted.
void ReportInterruptedUpdate(const std::filesystem::path& programFolder, Prompt& prompt);

}  // namespace lark
