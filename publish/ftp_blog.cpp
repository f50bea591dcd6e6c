#include "publish/ftp_blog.h"

#include <cctype>

#include "generator/output_folder.h"
#include "publish/ftp_client.h"
#include "base/text.h"

namespace lark {

namespace {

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

// Every line of an FTP run passes here, so that the password cannot reach the log
// even when a server echoes it back.
class PasswordScrubbingLog final : public Log {
 public:
  PasswordScrubbingLog(Log& inner, std::string password)
      : inner_(inner), password_(std::move(password)) {}
  void line(LogColor color, const std::string& text) override {
    if (password_.empty() || text.find(password_) == std::string::npos) {
      inner_.line(color, text);
      return;
    }
    std::string scrubbed = text;
    for (std::size_t pos; (pos = scrubbed.find(password_)) != std::string::npos;)
      scrubbed.replace(pos, password_.size(), "********");
    inner_.line(color, scrubbed);
  }
  void clear() override { inner_.clear(); }

 private:
  Log& inner_;
  std::string password_;
};

}  // namespace

bool LandedInTarget(const std::string& landed, const std::string& logonDirectory,
                    const std::string& target) {
  return EqualsNoCase(WithoutSlashes(EraseAll(Trim(landed), logonDirectory)),
                          WithoutSlashes(Trim(target)));
}

PublishSummary PublishByFtp(BlogDb& blog, const std::filesystem::path& sourceFolder, int limit,
                            JobContext& job) {
  const BlogOptionsRec& options = blog.options();
  PasswordScrubbingLog log(job.log, options.FtpPassword);
  PublishSummary summary;

  std::string host = Trim(options.FtpSite);
  if (host.size() <= 2) {
    log.red("*** Warning: Can not upload files yet - FTP information required.");
    log.red(
        "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FTP "
        "information before trying to upload.");
    return summary;
  }
  log.plain("Publishing using FTP");
  std::string port = Trim(options.FtpPort);
  if (port.empty()) port = "21";

  FtpSettings settings;
  settings.host = host;
  settings.port = port;
  settings.user = options.FtpUserid;
  if (!settings.user.empty()) settings.password = options.FtpPassword;
  settings.passive = options.FtpPassiveMode != 0;
  FtpClient client(settings);
  client.setCancelFlag(job.cancel);
  if (options.ShowFtpConversation == 1)
    client.setStatusHandler([&log](bool, const std::string& text) { log.blue("  FTP = " + text); });
  auto errorDump = [&] {
    for (const std::string& line : client.fullResult()) log.red("  FTP  = " + line);
    log.red("  FTP Data IP/Port     = " + client.dataIp() + " / " +
            std::to_string(client.dataPort()));
  };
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
    bool ok = client.storeFile(RemotePath(landed, row.key), sourceFolder / row.key);
    if (!ok) {
      log.plain("..." + row.key + " upload failed.");
      errorDump();
    }
    return ok;
  };
  actions.remove = [&](const PageRow& row) {
    log.plain("...Deleting " + row.key);
    return client.deleteFile(RemotePath(landed, row.key));
  };
  actions.reportNotDeleted = [&](const PageRow& row) {
    log.plain("..." + row.key + " not deleted.");
    errorDump();
  };
  WalkPages(blog.db(), limit, log, job.cancel, actions, summary);

  log.plain("Logging out.");
  client.logout();
  WriteClosingLines(log, summary, "Upload");
  release();
  return summary;
}

PublishSummary PublishBlog(BlogDb& blog, const std::filesystem::path& programFolder, int limit,
                           JobContext& job) {
  std::filesystem::path source = OutputFolder(programFolder, blog.path());
  if (blog.options().PublishingLocation == 1)
    return PublishByFileCopy(blog, source, limit, job);
  return PublishByFtp(blog, source, limit, job);
}

}  // namespace lark
