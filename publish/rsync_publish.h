// Publishing by "SSH with rsync": the run's plan handed to rsync over ssh in one go, in
// place of one SFTP request per file. Uploads go with --files-from and
// --delay-updates, so that the new files appear together at the end of the transfer
// and a run cut short leaves the live files as they were; the plan's deletions go in
// a second rsync of their own names alone, after the uploads (never --delete over the
// whole tree: the plan decides). The rows of exactly the files rsync confirmed become
// published, and only when rsync reports success.
//
// ssh checks the host key against the same known_hosts as SFTP (StrictHostKeyChecking);
// a host it does not list is first asked about through the SFTP log-on, which adds the
// accepted key. ssh offers a key or the agent only (BatchMode): a password cannot be
// handed to ssh without a terminal or a helper program, so this way never uses one.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/job_context.h"
#include "publish/page_walk.h"
#include "publish/remote_site.h"
#include "store/blog_db.h"

namespace lark {

// What goes into rsync's and ssh's arguments besides the names of the plan.
struct RsyncTarget {
  std::string host, port, user;
  std::string folder;                  // the target folder option: relative to the home
  std::filesystem::path knownHosts;    // empty: none (every host key is refused)
  std::filesystem::path privateKey;    // empty: ssh's own and the agent's
};

// Why these values cannot go to rsync and ssh safely (a host or user that would read as
// an option, a path that the ssh command's words would split), or nothing.
std::optional<std::string> RsyncTargetRefusal(const RsyncTarget& target);

// rsync's argument vector: the uploads (`deleting` false) from `source` or the deletions
// of the names in `list` (NUL-separated) with `source` an empty folder.
std::vector<std::string> RsyncArguments(const RsyncTarget& target, const std::filesystem::path& list,
                                        const std::filesystem::path& source, bool deleting);

// One line of rsync's --out-format "%i %n": the name of a file it sent or deleted.
struct RsyncItem {
  enum class Kind { Sent, Deleted, Other } kind = Kind::Other;
  std::string name;
};
RsyncItem ParseRsyncLine(const std::string& line);

// The run, with the settings PublishByFtp read and checked.
PublishSummary PublishByRsync(BlogDb& blog, const std::filesystem::path& sourceFolder, int limit,
                              JobContext& job, const RemoteSettings& settings);

}  // namespace lark
