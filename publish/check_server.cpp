/*
 * Compares what the blog has published with what its server lists, and can mark the differing
 * files for sending again. The connection is needed only to fetch one folder listing; after logout
 * the work uses that copy, the page table and the output folder. The publishing planner does the
 * comparison, and its reasons are sorted into missing, differing and waiting files. Names that no
 * page row has are reported as foreign. A repair changes only the blog's records, never the
 * server.
 */
#include "publish/check_server.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "base/text.h"
#include "publish/ftp_blog.h"
#include "publish/ftp_client.h"
#include "publish/publish_plan.h"
#include "publish/remote_logon.h"
#include "store/output_folder.h"
#include "store/page_table.h"

namespace lark {

namespace {

std::string Bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A name from the server's listing as the log may show it: a control character there
// (a terminal's escape above all) is shown as "?".
std::string Shown(std::string name) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative and turn into
  // "?", spoiling UTF-8 names.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return name;
}

}  // namespace

ServerCheckReport CheckServer(BlogDb& blog, JobContext& job, ServerRepair repair) {
  const BlogOptionsRec& options = blog.options();
  ServerCheckReport report;
  if (options.PublishingLocation == 1) {
    job.log.red("*** Check Server looks at an FTP or SFTP server; this blog publishes by File "
                "Copy.");
    return report;
  }
  const std::string host = Trim(options.FtpSite);
  // Names of up to two characters, the empty one included, count as not filled in.
  if (host.size() <= 2) {
    job.log.red("*** Warning: Can not check the server yet - FTP information required.");
    job.log.red(
        "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FTP "
        "information before trying to upload.");
    return report;
  }
  job.log.plain("Checking server using " + ConnectionName(BlogConnectionSecurity(options)));
  std::optional<RemoteSettings> settings = BlogRemoteSettings(blog, job.prompt, job.log);
  // Without settings the report goes back untouched, with listed still at its initial value.
  if (!settings) return report;
  // Log through this wrapper from here on, not through job.log: server replies and the
  // conversation pass through it, and it is given both the stored password and the one in the
  // settings.
  PasswordScrubbingLog log(job.log, {options.FtpPassword, settings->password});

  std::unique_ptr<RemoteSite> site = OpenRemoteSite(*settings);
  RemoteSite& client = *site;
  client.setCancelFlag(job.cancel);
  if (options.ShowFtpConversation == 1)
    client.setStatusHandler([&log](bool, const std::string& text) { log.blue("  FTP = " + text); });
  auto errorDump = [&] {
    for (const std::string& line : client.fullResult()) log.red("  FTP  = " + line);
  };
  // Takes the status handler off on every return path, because the handler holds a reference to
  // the local log.
  struct Release {
    RemoteSite& client;
    ~Release() { client.setStatusHandler(nullptr); }
  } release{client};

  log.plain("Logging on to " + host + " port " + settings->port + " as user " +
            options.FtpUserid);
  if (!client.logon()) {
    log.red("Logon failed");
    errorDump();
    return report;
  }
  // Once logged on, each early return below logs out first.
  log.plain("Initial directory is " + client.currentDirectory());
  const std::string target = Trim(options.FtpTargetDirectory);
  if (!target.empty()) {
    log.plain("Changing to Directory " + target);
    // A check never creates anything: a missing target means nothing was published.
    if (!client.changeDirectory(target)) {
      log.red("Directory " + target + " does not exist.");
      errorDump();
      client.logout();
      return report;
    }
  }
  // The folder is listed under the name the server reports, which may differ from the target as
  // typed, for instance when that is relative.
  const std::string landed = Trim(client.currentDirectory());
  log.plain("Current directory is now " + landed);
  log.plain("Listing " + landed);
  std::optional<std::vector<RemoteEntry>> entries = client.listDirectory(landed);
  if (!entries) {
    log.red("The folder " + landed + " could not be listed.");
    errorDump();
    client.logout();
    return report;
  }
  log.plain("Logging out.");
  client.logout();
  // Set only after a successful listing, so a caller can tell an empty result from a check that
  // ended early.
  report.listed = true;

  // The map points into entries, which must stay alive and unchanged until the foreign files have
  // been reported. Directories enter neither map, so a subfolder is never reported as foreign.
  std::map<std::string, const RemoteEntry*> onServer;
  ServerFiles serverFiles;
  for (const RemoteEntry& e : *entries)
    if (!e.directory) {
      onServer[e.name] = &e;
      serverFiles[e.name] = e.size;
    }

  // The run's own plan, with the server's listing beside the page table: what a run
  // would send anyway is waiting; the published files the server lacks or holds in
  // another size are the findings, and the repair is the plan's to carry out later.
  const std::filesystem::path output = OutputFolder(blog);
  const std::vector<PageRow> rows = ReadPageRows(blog);
  // Sizes on this side come from the output folder.
  PlanRules rules;
  rules.limit = kPublishToWebLimit;
  rules.sizesFrom = output;
  rules.server = &serverFiles;
  const PublishPlan plan = PlanPublish(rows, rules);
  // Built from all page rows rather than the plan's items, so files that are waiting, refused or
  // unmeasured are not taken for foreign ones.
  std::set<std::string> ours;
  for (const PageRow& row : rows) ours.insert(row.key);
  report.compared = plan.compared;
  // Starts with the refused files, and the switch adds each item planned for a reason other than a
  // server difference: 2 refused and 3 such items give 5.
  report.waiting = static_cast<int>(plan.refused.size());
  for (const PlannedFile& file : plan.items) {
    const std::string& key = file.row.key;
    switch (file.reason) {
      case PlannedFile::Reason::MissingOnServer:
        log.red("...Missing on the server: " + key);
        report.missing.push_back(key);
        break;
      case PlannedFile::Reason::OtherSizeOnServer:
        log.red("...Other size on the server: " + key + " (" +
                Bytes(*serverFiles[key]) + " there, " + Bytes(file.size.value_or(0)) + " here)");
        report.differing.push_back(key);
        break;
      default: ++report.waiting; break;
    }
  }
  for (const std::string& key : plan.unmeasured)
    log.plain("..." + key + " is not in the output folder; its size was not compared.");
  for (const auto& [name, entry] : onServer) {
    if (ours.count(name)) continue;
    report.foreign.push_back(name);
    log.plain("...Not made by this blog (left alone): " + Shown(name) +
              (entry->size ? " (" + Bytes(*entry->size) + ")" : std::string()));
  }

  const std::string summary =
      "Server check complete: " + std::to_string(report.compared) + " published file(s) compared, " +
      std::to_string(report.missing.size()) + " missing, " +
      std::to_string(report.differing.size()) + " of another size, " +
      std::to_string(report.foreign.size()) + " not made by this blog.";
  if (report.differences())
    log.red(summary);
  else
    log.plain(summary);
  if (report.waiting > 0)
    log.plain(std::to_string(report.waiting) +
              " file(s) wait for the next publishing run and were not compared.");

  // Foreign files alone lead to no repair, since only rows of the plan can be marked.
  if (!report.differences() || repair == ServerRepair::Never) return report;
  // The question, the marking and the count all use this one list, so the number confirmed is the
  // number marked.
  const std::vector<PageRow> toMark = plan.serverDifferences();
  if (repair == ServerRepair::Ask &&
      !job.prompt.confirmYesNo(
          std::to_string(toMark.size()) +
          " file(s) are missing on the server or differ from this blog's.\n\nMark them as "
          "new, so that the next publishing run sends them?"))
    return report;
  // Nothing is uploaded here; the session is already closed, and sending is left to the next run.
  ForgetPublishedVersions(blog, toMark);
  for (const PageRow& row : toMark) {
    log.plain("...Marked as new: " + row.key);
    ++report.repaired;
  }
  log.plain(std::to_string(report.repaired) +
            " file(s) marked as new; the next publishing run sends them.");
  return report;
}

}  // namespace lark
