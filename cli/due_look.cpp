/*
 * Checks the arguments, opens the blog and asks WhatIsDue, then either prints the reason and ends
 * or hands the command line over as it came.
 */
#include "cli/due_look.h"

#include <string>

#include "base/clock.h"
#include "cli/companion.h"
#include "store/blog_db.h"
#include "store/due_check.h"

namespace lark::cli {

bool TakeDueArgs(CliContext& c, DueArgs& args) {
  std::string allowText;
  if (c.takeOption("--allow-deletes", allowText)) {
    // At most nine digits keep the value within an int, so std::stoi cannot overflow; a sign or an
    // empty value is wrong usage.
    if (allowText.empty() || allowText.size() > 9 ||
        allowText.find_first_not_of("0123456789") != std::string::npos)
      return false;
    args.allowedDeletions = std::stoi(allowText);
  }
  if (!c.takeAcceptedHostKey()) return false;
  if (c.args.size() != 1) return false;
  args.blog = c.args[0];
  return true;
}

namespace {

int LookThenHandOver(CliContext& c) {
  DueArgs args;
  if (!TakeDueArgs(c, args)) return kUsage;
  {
    // The inner block closes the blog before the hand-over, because a successful execv runs no
    // destructors.
    BlogDb blog(c.home);
    blog.OpenBlogFile(args.blog, c.prompt);
    SystemClock clock;
    const DueReason reason =
        WhatIsDue(blog, blog.options().HoldFutureEntries == 1, clock.now());
    if (reason == DueReason::Nothing) {
      c.out << DueReasonText(reason) << '\n';
      return kOk;
    }
  }
  return HandOverToFull(c, kPublishDueHead.name);
}

}  // namespace

CliCommand LeanPublishDueCommand() {
  return {kPublishDueHead.name, kPublishDueHead.usage, LookThenHandOver};
}

}  // namespace lark::cli
