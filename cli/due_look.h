// publish-due's first step, the same in both programs: its arguments, and the look at
// the blog that decides whether there is anything to do. wrenpost-cli makes the look
// itself and hands over to wrenpost-cli-full only when something is due, so a timer's
// run that finds nothing loads none of the publishing libraries.
#pragma once
#include <filesystem>

#include "cli/cli_app.h"

namespace lark::cli {

struct DueArgs {
  std::filesystem::path blog;
  int allowedDeletions = 0;  // --allow-deletes N, as for publish
};

// False on wrong usage. Takes --accept-host-key as well (for the prompt).
bool TakeDueArgs(CliContext& c, DueArgs& args);

// wrenpost-cli's publish-due.
CliCommand LeanPublishDueCommand();

}  // namespace lark::cli
