#include "publish/ftp_blog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "store/option_defs.h"
#include "store/output_folder.h"
#include "store/page_table.h"
#include "publish/connection_count.h"
#include "publish/ftp_client.h"
#include "base/text.h"
#include "publish/destination.h"
#include "publish/publish_preview.h"
#include "publish/remote_logon.h"
#include "publish/rsync_publish.h"

namespace lark {

namespace {

// Uploads of one file after its connection broke, each on a new connection.
constexpr int kRetriesPerFile = 3;
// Files a connection sends before it checks and renames them together: their rows wait
// that long, and a killed run leaves at most that many temporaries per connection.
constexpr int kFilesPerBatch = 16;

std::string WithoutSlashes(std::string text) {
  std::erase_if(text, [](char c) { return c == '/' || c == '\\'; });
  return text;
}

std::string EraseAll(std::string text, const std::string& part) {
  if (part.empty()) return text;
  for (std::size_t pos; (pos = text.find(part)) != std::string::npos;) text.erase(pos, part.size());
  return text;
}

// With several connections, lines come from several threads: one at a time, and a
// block held together (a failure and its dump) is not cut by another thread's lines.
class SerializedLog final : public Log {
 public:
  explicit SerializedLog(Log& inner) : inner_(inner) {}
  void line(LogColor color, const std::string& text) override {
    std::lock_guard lock(mutex_);
    inner_.line(color, text);
  }
  void clear() override {
    std::lock_guard lock(mutex_);
    inner_.clear();
  }
  std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mutex_); }

 private:
  Log& inner_;
  std::recursive_mutex mutex_;
};

// "0.42 ms": a measured round trip as the log shows it.
std::string MillisecondsText(std::chrono::microseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(time.count()) / 1000.0);
  return text;
}

// Every connection of a run is made here, for the protocol the options chose.
std::unique_ptr<RemoteSite> MakeClient(const RemoteSettings& settings) {
  return OpenRemoteSite(settings);
}

}  // namespace

bool LandedInTarget(const std::string& landed, const std::string& logonDirectory,
                    const std::string& target) {
  if (EqualsNoCase(WithoutSlashes(EraseAll(Trim(landed), logonDirectory)),
                   WithoutSlashes(Trim(target))))
    return true;
  // An absolute target that passes through the log-on directory ("/home/ann/www" from
  // "/home/ann") loses that part above on one side only; compared whole, as the server
  // names both, it is where the run landed.
  const std::string absolute = Trim(target);
  return !absolute.empty() && absolute.front() == '/' && !Trim(landed).empty() &&
         EqualsNoCase(NormalisedRemotePath(Trim(landed)), NormalisedRemotePath(absolute));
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
  // Checked again here, not only where the values are set: the blog file may have been
  // written by another program.
  const std::optional<RemoteSettings> settings = BlogRemoteSettings(blog, job.prompt, job.log);
  if (!settings) return summary;
  if (settings->security == ConnectionSecurity::Rsync)
    return PublishByRsync(blog, sourceFolder, limit, job, *settings);
  PasswordScrubbingLog scrubbed(job.log, {options.FtpPassword, settings->password});
  SerializedLog log(scrubbed);
  const std::string port = settings->port;

  // The connections that send files; the first also does every directory step and the
  // deletions. Each has its own client, used by one thread at a time.
  std::vector<std::unique_ptr<RemoteSite>> clients;
  clients.push_back(MakeClient(*settings));
  RemoteSite& client = *clients.front();
  auto showConversation = [&](RemoteSite& c, const std::string& tag) {
    // A stop waits for the files under way; only an abort cuts them short.
    c.setCancelFlag(job.abort);
    if (options.ShowFtpConversation == 1)
      c.setStatusHandler([&log, tag](bool, const std::string& text) { log.blue("  FTP" + tag + " = " + text); });
  };
  showConversation(client, "");
  auto dumpLines = [&](RemoteSite& c, const std::vector<std::string>& lines) {
    auto together = log.hold();
    for (const std::string& line : lines) log.red("  FTP  = " + line);
    // Said only when there was a data connection to speak of: before the first (a
    // failed log-on, SFTP) the line would read "= / 0" and tell nothing.
    if (c.dataPort() != 0)
      log.red("  FTP Data IP/Port     = " + c.dataIp() + " / " + std::to_string(c.dataPort()));
  };
  // A run that stops before the walk ends, as every run does, with its summary.
  auto stopped = [&](const std::string& why) {
    log.red("Upload failed: " + why + " Nothing was sent or deleted.");
    if (job.progress) job.progress->finish("Publishing failed: " + why);
  };
  auto errorDump = [&](RemoteSite& c) { dumpLines(c, c.fullResult()); };
  auto release = [&] {
    for (auto& c : clients) c->setStatusHandler(nullptr);
  };
  auto logOutAndRelease = [&] {
    client.logout();
    release();
  };

  // Asked before the log-on, so that no connection waits on the answers.
  const DestinationChoice place = ChooseDestination(blog, job.prompt, log);
  if (place == DestinationChoice::Stop) {
    release();
    return summary;
  }
  PublishPlan plan = PlanBlogRun(blog, limit, place == DestinationChoice::New);
  HoldBackDeletions(plan, "the server", job.prompt, log);
  const std::string logonLine =
      "Logging on to " + host + " port " + port + " as user " + options.FtpUserid;
  log.plain(logonLine);
  if (!client.logon()) {
    log.red("Logon failed");
    errorDump(client);
    stopped("the log-on to " + host + " port " + port + " failed.");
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
        errorDump(client);
        stopped("the target directory " + target + " could not be created.");
        logOutAndRelease();
        return summary;
      }
      log.plain("Created Directory " + target);
      log.plain("Changing to Directory " + target);
      // Still in the log-on directory, where a relative target was made: the change
      // goes from here, and a run that cannot make it sends nothing rather than send
      // the site into whatever folder it is in.
      if (!client.changeDirectory(target)) {
        log.red("Error changing to Directory " + target);
        log.red("Giving up!");
        errorDump(client);
        stopped("the target directory " + target + " was created, but could not be entered.");
        logOutAndRelease();
        return summary;
      }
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

  // Temporary files of uploads a killed run left half-way; a page's own name is kept.
  {
    const std::vector<PageRow> pageRows = ReadPageRows(blog);
    std::set<std::string> pageNames;
    for (const PageRow& row : pageRows) pageNames.insert(row.key);
    const int leftovers = RemoveLeftoverUploads(
        client, landed, [&](const std::string& name) { return pageNames.count(name) != 0; });
    if (leftovers > 0)
      log.plain("Removed " + std::to_string(leftovers) +
                " unfinished upload(s) of an earlier run from the server.");
  }

  // The further connections need no directory steps: every name goes as an absolute
  // path; no more are opened than there are files to send. A server that allows fewer
  // connections than asked for refuses some of them; the run goes on with those it has.
  const int wanted =
      ConnectionsForRun(options.SimultaneousUploads, client.logonRoundTrip(), plan.uploads);
  if (options.SimultaneousUploads <= kAutomaticSimultaneousUploads) {
    const std::optional<std::chrono::microseconds> roundTrip = client.logonRoundTrip();
    log.plain("Simultaneous Uploads is automatic: " + std::to_string(wanted) +
              (wanted == 1 ? " connection" : " connections") + " for " +
              std::to_string(plan.uploads) + (plan.uploads == 1 ? " file" : " files") +
              (roundTrip ? " at a round trip of " + MillisecondsText(*roundTrip) : std::string()) +
              ".");
  }
  for (int k = 2; k <= wanted && !job.cancelled(); ++k) {
    const std::string of = " (connection " + std::to_string(k) + " of " + std::to_string(wanted) + ")";
    std::unique_ptr<RemoteSite> more = MakeClient(*settings);
    showConversation(*more, " #" + std::to_string(k));
    log.plain(logonLine + of);
    if (!more->logon()) {
      // Not an error of the run: many servers allow a few connections per address.
      auto together = log.hold();
      log.plain("Logon failed" + of + "; going on with " + std::to_string(clients.size()) +
                (clients.size() == 1 ? " connection." : " connections."));
      for (const std::string& line : more->fullResult()) log.plain("  FTP  = " + line);
      more->setStatusHandler(nullptr);
      break;
    }
    clients.push_back(std::move(more));
  }

  // Names are sent as absolute paths under the directory the server reported, so
  // that no reconnection or directory change of libcurl's can send them elsewhere.
  PageActions actions;
  actions.destinationWords = "the target directory";
  actions.destination = BlogDestination(options);
  auto sendWith = [&](RemoteSite& c, const PageRow& row, bool announce) {
    if (announce) log.plain("...Uploading " + row.key);
    const std::string path = RemotePath(landed, row.key);
    for (int retry = 1;; ++retry) {
      if (c.storeFile(path, sourceFolder / row.key)) return true;
      // A large site outlasts many servers' patience with one connection; a file whose
      // connection broke under it is sent again on a new one, and so is one that
      // arrived short. A refusal is not retried.
      const bool shortFile = c.arrivedShort();
      if (shortFile) {
        const std::vector<std::string>& why = c.fullResult();
        log.red("..." + row.key + " arrived short on the server" +
                (why.empty() ? std::string(".") : ": " + why.back()));
      }
      if (retry > kRetriesPerFile || job.cancelled() || !(shortFile || c.connectionLost())) break;
      if (shortFile)
        log.plain("..." + row.key + " is sent again (retry " + std::to_string(retry) + " of " +
                  std::to_string(kRetriesPerFile) + ").");
      else
        log.plain("..." + row.key + ": the connection was lost; logging on again (retry " +
                  std::to_string(retry) + " of " + std::to_string(kRetriesPerFile) + ").");
    }
    auto together = log.hold();
    log.plain("..." + row.key + " upload failed.");
    errorDump(c);
    return false;
  };
  actions.send = [&](const PageRow& row) { return sendWith(client, row, true); };
  actions.uploaders = static_cast<int>(clients.size());
  actions.sendOn = [&](int uploader, const PageRow& row) {
    return sendWith(*clients[static_cast<std::size_t>(uploader)], row, true);
  };
  // With several connections each sends a few files together (see
  // RemoteSite::storeFiles); a file that did not make it so goes again alone, with the
  // retries and the words of a single upload.
  // Only plain FTP lets commands go together; elsewhere a batch would gain nothing.
  actions.batch = settings->security == ConnectionSecurity::PlainFtp ? kFilesPerBatch : 1;
  actions.sendBatchOn = [&](int uploader, const std::vector<const PageRow*>& rows) {
    RemoteSite& c = *clients[static_cast<std::size_t>(uploader)];
    std::vector<RemoteSite::Upload> uploads;
    for (const PageRow* row : rows) {
      log.plain("...Uploading " + row->key);
      uploads.push_back({RemotePath(landed, row->key), sourceFolder / row->key, false, {}});
    }
    std::vector<bool> arrived = c.storeFiles(uploads);
    arrived.resize(rows.size(), false);
    const bool lost = c.connectionLost();
    bool toldLost = false;
    const std::string firstRetry = " (retry 1 of " + std::to_string(kRetriesPerFile) + ").";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (arrived[k]) continue;
      if (uploads[k].arrivedShort) {
        log.red("..." + rows[k]->key + " arrived short on the server: " + uploads[k].shortBy);
        log.plain("..." + rows[k]->key + " is sent again" + firstRetry);
      } else if (lost && !toldLost) {
        log.plain("..." + rows[k]->key + ": the connection was lost; logging on again" + firstRetry);
        toldLost = true;
      }
      arrived[k] = sendWith(c, *rows[k], false);
    }
    return arrived;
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
    dumpLines(client, deleteReply);
  };
  WalkPages(blog, plan, log, job.cancel, actions, summary, job.progress);

  log.plain("Logging out.");
  for (auto& c : clients) c->logout();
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
