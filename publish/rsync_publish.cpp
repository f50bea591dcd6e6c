#include "publish/rsync_publish.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "base/text.h"
#include "publish/child_process.h"
#include "publish/destination.h"
#include "publish/publish_preview.h"
#include "publish/remote_logon.h"
#include "publish/ssh_identity.h"
#include "store/option_defs.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// rsync gives up on a connection over which nothing moved for this long.
constexpr int kIdleTimeoutSeconds = 300;
constexpr int kConnectTimeoutSeconds = 60;

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// A word of the ssh command that rsync splits at spaces (quotes are its only escape):
// a path with a space, a quote or a control character cannot be passed whole.
bool IsPlainWord(const std::string& word) {
  return std::none_of(word.begin(), word.end(), [](unsigned char c) {
    return c <= ' ' || c == '"' || c == '\'' || c == '\\' || c == 0x7f;
  });
}

std::string LocalUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
  return {};
}

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  return line;
}

// The list file and the empty source folder of a run, gone with it.
class RsyncScratch {
 public:
  RsyncScratch() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "lark-rsync-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      folder_ = pattern;
      fs::create_directory(folder_ / "empty", ec);
    }
  }
  ~RsyncScratch() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  RsyncScratch(const RsyncScratch&) = delete;
  RsyncScratch& operator=(const RsyncScratch&) = delete;

  bool ok() const { return !folder_.empty(); }
  fs::path empty() const { return folder_ / "empty"; }
  // The names, NUL-separated (--from0): no name can end a line early.
  fs::path writeList(const std::vector<std::string>& names) const {
    const fs::path list = folder_ / "names";
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    for (const std::string& name : names) out << name << '\0';
    out.close();
    if (!out) return {};
    return list;
  }

 private:
  fs::path folder_;
};

// Whether known_hosts lists the host at all (a key that differs is then ssh's to
// refuse); looked up by ssh-keygen, which reads hashed names too.
bool HostListed(const RsyncTarget& target) {
  if (target.knownHosts.empty() || !fs::exists(target.knownHosts)) return false;
  const ChildResult found = RunChild({"ssh-keygen", "-F", KnownHostsName(target.host, target.port),
                                      "-f", target.knownHosts.string()},
                                     {});
  return found.succeeded();
}

void ReportFailure(Log& log, const ChildResult& result, const std::vector<std::string>& errors,
                   const RsyncTarget& target) {
  if (!result.started) {
    if (result.startError == ENOENT)
      log.red("rsync is not installed on this computer. Install it (Debian and Ubuntu: "
              "sudo apt install rsync) and publish again, or choose SFTP in the FTP options.");
    else
      log.red("rsync could not be started: " + std::string(std::strerror(result.startError)));
    return;
  }
  for (const std::string& line : errors) log.red("  rsync = " + line);
  if (Contains(errors, "rsync: not found") || Contains(errors, "rsync: command not found") ||
      result.exitCode == 127)
    log.red("rsync is not installed on the server " + target.host +
            ". Ask your host to install it (Debian and Ubuntu: apt install rsync), or choose "
            "SFTP in the FTP options.");
  else if (Contains(errors, "Failed to exec ssh"))
    log.red("ssh is not installed on this computer. Install OpenSSH's client (Debian and "
            "Ubuntu: sudo apt install openssh-client) and publish again.");
  else if (Contains(errors, "Host key verification failed"))
    log.red("The host key of " + KnownHostsName(target.host, target.port) +
            " is not the one known_hosts holds for it: the connection may have been taken "
            "over. Nothing was sent. If the server's key was changed on purpose, remove its "
            "old line from " + target.knownHosts.string() + ".");
  else if (Contains(errors, "Permission denied"))
    log.red("The log-on to " + target.host + " was refused. SSH with rsync logs on with a key "
            "or the SSH agent only, never with a password: add your public key to the "
            "server's authorized_keys (ssh-copy-id), or choose SFTP in the FTP options.");
  if (result.cancelled)
    log.red("rsync was stopped; the files it had begun stay as they were on the server.");
  else if (result.signal != 0)
    log.red("rsync ended with signal " + std::to_string(result.signal) + ".");
  else
    log.red("rsync ended with exit code " + std::to_string(result.exitCode) + ".");
}

}  // namespace

std::optional<std::string> RsyncTargetRefusal(const RsyncTarget& target) {
  const bool hostOk =
      !target.host.empty() && target.host.front() != '-' &&
      std::all_of(target.host.begin(), target.host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':';
      });
  if (!hostOk)
    return "The FTP Server Name cannot go to ssh: it may hold only letters, digits, dots, "
           "dashes and colons, and may not begin with a dash.";
  if (target.port.empty() ||
      !std::all_of(target.port.begin(), target.port.end(), [](unsigned char c) { return std::isdigit(c); }))
    return "The FTP port must be a number for SSH with rsync.";
  if (target.user.empty() || target.user.front() == '-' || !IsPlainWord(target.user) ||
      target.user.find_first_of("@:") != std::string::npos)
    return "The FTP User ID cannot go to ssh: it may not be empty, begin with a dash or hold "
           "spaces, quotes, \"@\" or \":\".";
  for (const fs::path& file : {target.knownHosts, target.privateKey})
    if (!IsPlainWord(file.string()))
      return "SSH with rsync cannot hand ssh the file " + file.string() +
             ": its path holds a space or a quote.";
  return std::nullopt;
}

std::vector<std::string> RsyncArguments(const RsyncTarget& target, const fs::path& list,
                                        const fs::path& source, bool deleting) {
  std::string ssh = "ssh -o BatchMode=yes -o StrictHostKeyChecking=yes -o UpdateHostKeys=no -o ConnectTimeout=" +
                    std::to_string(kConnectTimeoutSeconds) + " -o UserKnownHostsFile=" +
                    (target.knownHosts.empty() ? std::string("/dev/null") : target.knownHosts.string()) +
                    " -p " + target.port;
  if (!target.privateKey.empty()) ssh += " -i " + target.privateKey.string();
  std::vector<std::string> args{"rsync", "--protect-args", "--files-from=" + list.string(),
                                "--from0", "--out-format=%i %n",
                                "--timeout=" + std::to_string(kIdleTimeoutSeconds), "-e", ssh};
  if (deleting) {
    // Every name of the list is missing from the empty source: each becomes the
    // deletion of that one file, and nothing else on the server is looked at.
    args.push_back("--delete-missing-args");
  } else {
    // The plan decides what is sent, not rsync's quick check of sizes and times; the
    // new files are renamed into place together at the end.
    args.insert(args.end(), {"--ignore-times", "--delay-updates", "--mkpath"});
  }
  const std::string host = target.host.find(':') != std::string::npos ? "[" + target.host + "]" : target.host;
  std::string folder = target.folder.empty() ? std::string(".") : target.folder;
  if (folder.back() != '/') folder += '/';
  std::string from = source.string();
  if (from.empty() || from.back() != '/') from += '/';
  args.insert(args.end(), {"--", from, target.user + "@" + host + ":" + folder});
  return args;
}

RsyncItem ParseRsyncLine(const std::string& line) {
  RsyncItem item;
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || space + 1 >= line.size()) return item;
  const std::string code = line.substr(0, space);
  // "*deleting" is followed by more than one space, to the width of the other codes.
  std::size_t nameAt = line.find_first_not_of(' ', space);
  if (nameAt == std::string::npos) return item;
  item.name = line.substr(nameAt);
  if (code == "*deleting")
    item.kind = RsyncItem::Kind::Deleted;
  else if (code.size() == 11 && (code[0] == '<' || code[0] == '>') && code[1] == 'f')
    item.kind = RsyncItem::Kind::Sent;
  return item;
}

PublishSummary PublishByRsync(BlogDb& blog, const fs::path& sourceFolder, int limit,
                              JobContext& job, const RemoteSettings& settings) {
  const BlogOptionsRec& options = blog.options();
  PublishSummary summary;
  PasswordScrubbingLog log(job.log, {options.FtpPassword, settings.password});
  RsyncTarget target{settings.host, settings.port,
                     settings.user.empty() ? LocalUserName() : settings.user,
                     Trim(options.FtpTargetDirectory), SshKnownHostsFile(settings),
                     SshPrivateKey(settings)};
  if (std::optional<std::string> refusal = RsyncTargetRefusal(target)) {
    log.red(*refusal);
    return summary;
  }
  const DestinationChoice place = ChooseDestination(blog, job.prompt, log);
  if (place == DestinationChoice::Stop) return summary;
  PublishPlan plan = PlanBlogRun(blog, limit, place == DestinationChoice::New);
  HoldBackDeletions(plan, "the server", job.prompt, log);
  const bool showConversation = options.ShowFtpConversation == 1;
  auto stopped = [&](const std::string& why) {
    log.red("Upload failed: " + why + " Nothing was sent or deleted.");
    if (job.progress) job.progress->finish("Publishing failed: " + why);
  };

  RsyncScratch scratch;
  if (!scratch.ok()) {
    stopped("no temporary folder could be made for rsync's list of files.");
    return summary;
  }
  if (!plan.items.empty() && !HostListed(target)) {
    // The question about an unknown host key is SFTP's, asked on a log-on of its own;
    // the key it accepts goes into known_hosts, where ssh then finds it.
    log.plain("Checking the host key of " + KnownHostsName(target.host, target.port));
    RemoteSettings sftp = settings;
    sftp.security = ConnectionSecurity::Sftp;
    std::unique_ptr<RemoteSite> client = OpenRemoteSite(sftp);
    if (showConversation)
      client->setStatusHandler([&log](bool, const std::string& text) { log.blue("  FTP = " + text); });
    if (!client->logon()) {
      log.red("Logon failed");
      for (const std::string& line : client->fullResult()) log.red("  FTP  = " + line);
      client->setStatusHandler(nullptr);
      stopped("the log-on to " + target.host + " port " + target.port + " failed.");
      return summary;
    }
    client->logout();
    client->setStatusHandler(nullptr);
  }
  if (!settings.password.empty())
    log.plain("SSH with rsync logs on with a key or the SSH agent; the password is not used.");
  log.plain("Sending with rsync to " + target.user + "@" + target.host + " port " + target.port +
            (target.folder.empty() ? std::string() : ", folder " + target.folder));

  // One rsync over one connection for a list of names; what it confirmed, and whether
  // it ended well (only then is anything of it in place).
  auto runRsync = [&](const std::vector<std::string>& names, bool deleting,
                      const std::function<void(const RsyncItem&)>& onItem) {
    const fs::path list = scratch.writeList(names);
    if (list.empty()) {
      log.red("rsync's list of files could not be written.");
      return false;
    }
    const std::vector<std::string> args =
        RsyncArguments(target, list, deleting ? scratch.empty() : sourceFolder, deleting);
    if (showConversation) log.blue("  rsync = " + Joined(args));
    std::vector<std::string> errors;
    ChildLines lines;
    lines.out = [&](const std::string& line) {
      const RsyncItem item = ParseRsyncLine(line);
      if (item.kind != RsyncItem::Kind::Other)
        onItem(item);
      else if (showConversation && !line.empty())
        log.blue("  rsync = " + line);
    };
    lines.err = [&](const std::string& line) { errors.push_back(line); };
    const ChildResult result = RunChild(args, lines, job.abort);
    if (!result.succeeded()) {
      ReportFailure(log, result, errors, target);
      return false;
    }
    for (const std::string& line : errors) log.plain("  rsync = " + line);
    return true;
  };

  // Nothing of a batch that failed is in place, so the pages that link to the files the
  // plan deletes are still the live ones: those files stay until a run's uploads arrive.
  bool uploadsFailed = false;
  PageActions actions;
  actions.destinationWords = "the target directory";
  actions.destination = BlogDestination(options);
  actions.sendBatch = [&](const std::vector<const PlannedFile*>& uploads,
                          const PageActions::Confirmed& confirmed) {
    std::map<std::string, const PlannedFile*> byName;
    std::vector<std::string> names;
    for (const PlannedFile* file : uploads) {
      std::error_code ec;
      if (!fs::is_regular_file(sourceFolder / file->row.key, ec)) {
        log.red("..." + file->row.key + " upload failed.");
        log.red("Cannot read " + (sourceFolder / file->row.key).string() + ": the file is not there.");
        continue;
      }
      byName[file->row.key] = file;
      names.push_back(file->row.key);
    }
    std::set<std::string> sent;
    if (names.empty()) return sent;
    const bool ended = runRsync(names, false, [&](const RsyncItem& item) {
      auto it = byName.find(item.name);
      if (item.kind != RsyncItem::Kind::Sent || it == byName.end()) return;
      log.plain("...Uploading " + item.name);
      sent.insert(item.name);
      confirmed(*it->second);
    });
    // Before a good end nothing is in place: --delay-updates renames at the very end.
    if (!ended) {
      uploadsFailed = true;
      log.red(std::to_string(names.size()) + " file(s) stay unpublished; the next publish sends them again.");
      return std::set<std::string>();
    }
    for (const std::string& name : names)
      if (!sent.count(name)) log.red("..." + name + " upload failed: rsync did not confirm it.");
    return sent;
  };
  actions.removeBatch = [&](const std::vector<const PlannedFile*>& deletions) {
    if (uploadsFailed) {
      log.plain("The " + std::to_string(deletions.size()) +
                " deletion(s) wait for a publish whose uploads arrive.");
      return std::set<std::string>();
    }
    std::vector<std::string> names;
    for (const PlannedFile* file : deletions) {
      log.plain("...Deleting " + file->row.key);
      names.push_back(file->row.key);
    }
    const bool ended = runRsync(names, true, [&](const RsyncItem&) {});
    // A name rsync did not mention was not on the server: gone all the same.
    return ended ? std::set<std::string>(names.begin(), names.end()) : std::set<std::string>();
  };
  actions.reportNotDeleted = [&](const PageRow& row) { log.plain("..." + row.key + " not deleted."); };
  WalkPages(blog, plan, log, job.cancel, actions, summary, job.progress);
  WriteClosingLines(log, summary, "Upload");
  return summary;
}

}  // namespace lark
