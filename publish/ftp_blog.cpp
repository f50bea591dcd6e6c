#include "publish/ftp_blog.h"

#include <cctype>
#include <optional>
#include <vector>

#include "store/output_folder.h"
#include "publish/ftp_client.h"
#include "base/text.h"
#include "publish/remote_logon.h"

namespace lark {

namespace {

// Uploads of one file after its connection broke, each on a new connection.
constexpr int kRetriesPerFile = 3;

std::string WithoutSlashes(std::string text) {
  std::erase_if(text, [](char c) { return c == '/' || c == '\\'; });
  return text;
}

std::string EraseAll(std::string text, const std::string& part) {
  if (part.empty()) return text;
  for (std::size_t pos; (pos = text.find(part)) != std::string::npos;) text.erase(pos, part.size());
  return text;
}

bool HasControlCharacter(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

bool LandedInTarget(const std::string& landed, const std::string& logonDirectory,
                    const std::string& target) {
  return EqualsNoCase(WithoutSlashes(EraseAll(Trim(landed), logonDirectory)),
                          WithoutSlashes(Trim(target)));
}

PublishSummary PublishByFtp(BlogDb& blog, const std::filesystem::path& sourceFolder, int limit,
                            JobContext& job) {
  const BlogOptionsRec& options = blog.options();
  PublishSummary summary;

  std::string host = Trim(options.FtpSite);
  if (host.size() <= 2) {
    job.log.red("*** Warning: Can not upload files yet - FTP information required.");
    job.log.red(
        "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FTP "
        "information before trying to upload.");
    return summary;
  }
  job.log.plain("Publishing using " + ConnectionName(BlogConnectionSecurity(options)));
  std::optional<RemoteSettings> settings = BlogRemoteSettings(blog, job.prompt, job.log);
  if (!settings) return summary;
  PasswordScrubbingLog log(job.log, {options.FtpPassword, settings->password});
  const std::string port = settings->port;

  std::unique_ptr<RemoteSite> site = OpenRemoteSite(*settings);
  RemoteSite& client = *site;
  client.setCancelFlag(job.cancel);
  if (options.ShowFtpConversation == 1)
    client.setStatusHandler([&log](bool, const std::string& text) { log.blue("  FTP = " + text); });
  auto dumpLines = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) log.red("  FTP  = " + line);
    log.red("  FTP Data IP/Port     = " + client.dataIp() + " / " +
            std::to_string(client.dataPort()));
  };
  auto errorDump = [&] { dumpLines(client.fullResult()); };
  auto release = [&] { client.setStatusHandler(nullptr); };
  auto logOutAndRelease = [&] {
    client.logout();
    release();
  };

  log.plain("Logging on to " + host + " port " + port + " as user " + options.FtpUserid);
  if (!client.logon()) {
    log.red("Logon failed");
    errorDump();
    release();
    return summary;
  }
  log.plain("Initial directory is " + client.currentDirectory());
  const std::string logonDirectory = client.currentDirectory();

  const std::string target = Trim(options.FtpTargetDirectory);
  if (!target.empty()) {
    log.plain("Changing to Directory " + target);
    if (!client.changeDirectory(target)) {
      log.plain("Directory " + target + " does not exist.");
      if (!client.makeDirectory(target)) {
        log.red("Error creating Directory " + target);
        log.red("Giving up!");
        errorDump();
        logOutAndRelease();
        return summary;
      }
      log.plain("Created Directory " + target);
      log.plain("Changing to Directory " + target);
      client.parentDirectory();
      client.changeDirectory(target);
    }
  }
  log.plain("Current directory is now " + client.currentDirectory());

  const std::string landed = Trim(client.currentDirectory());
  if (!LandedInTarget(landed, logonDirectory, target)) {
    bool proceed = job.prompt.confirmOkCancel(
        "Current directory is now " + landed + "\n\nand not " + target +
        "\n\nso target directory may be wrong...\n\nProceed with upload?");
    if (!proceed) {
      logOutAndRelease();
      return summary;
    }
  }

  // Names are sent as absolute paths under the directory the server reported, so
  // that no reconnection or directory change of libcurl's can send them elsewhere.
  PageActions actions;
  actions.destinationWords = "the target directory";
  actions.acceptsName = [](const std::string& name) { return !HasControlCharacter(name); };
  actions.send = [&](const PageRow& row) {
    log.plain("...Uploading " + row.key);
    const std::string path = RemotePath(landed, row.key);
    for (int retry = 1;; ++retry) {
      if (client.storeFile(path, sourceFolder / row.key)) return true;
      // A large site outlasts many servers' patience with one connection; a file whose
      // connection broke under it is sent again on a new one. A refusal is not retried.
      if (retry > kRetriesPerFile || job.cancelled() || !client.connectionLost()) break;
      log.plain("..." + row.key + ": the connection was lost; logging on again (retry " +
                std::to_string(retry) + " of " + std::to_string(kRetriesPerFile) + ").");
    }
    log.plain("..." + row.key + " upload failed.");
    errorDump();
    return false;
  };
  std::vector<std::string> deleteReply;  // of the refused deletion, for its dump
  actions.remove = [&](const PageRow& row) {
    log.plain("...Deleting " + row.key);
    const std::string path = RemotePath(landed, row.key);
    if (client.deleteFile(path)) return true;
    deleteReply = client.fullResult();
    // A deletion that reached the server in a run stopped before the row was dropped
    // leaves its row behind; when the file is indeed gone, the deletion is done. A
    // file still there (the server may not let it go) keeps its row.
    if (row.existing != 0 && client.replyCode() == 550 &&
        client.probeFile(path, landed) == RemoteSite::Presence::Absent) {
      log.plain("..." + row.key + " is no longer on the server.");
      return true;
    }
    return false;
  };
  actions.reportNotDeleted = [&](const PageRow& row) {
    log.plain("..." + row.key + " not deleted.");
    dumpLines(deleteReply);
  };
  WalkPages(blog, limit, log, job.cancel, actions, summary, job.progress);

  log.plain("Logging out.");
  client.logout();
  WriteClosingLines(log, summary, "Upload");
  release();
  return summary;
}

PublishSummary PublishBlog(BlogDb& blog, int limit, JobContext& job) {
  std::filesystem::path source = OutputFolder(blog);
  PublishSummary summary = blog.options().PublishingLocation == 1
                               ? PublishByFileCopy(blog, source, limit, job)
                               : PublishByFtp(blog, source, limit, job);
  // A run that stopped before the walk has said why in the log; it has no counts.
  if (job.progress && summary.walked) job.progress->finish(PublishSummaryLine(summary));
  return summary;
}

}  // namespace lark
