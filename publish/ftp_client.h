// The FTP client that publishing drives: one libcurl easy handle for a whole run, so
// the control connection is logged on once and reused for every command and transfer.
//
// Invariants:
// - libcurl never changes directory by itself: transfers and deletions take absolute
//   paths (built by the caller from what the server reported), and directory commands
//   go as quote commands on a request for the root, which libcurl treats as absolute.
// - Every directory command is sent with libcurl's "*" prefix, so a refusal does not
//   make libcurl drop the connection; the reply is read from the conversation.
// - The password never leaves this class: the PASS command is handed to the status
//   handler with its argument masked.
// - No log-on value and no command holds a control character: one would end the
//   protocol line early and send the rest as a command of its own.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publish/remote_site.h"

namespace lark {

// Plain FTP and FTP with explicit TLS share the client; the settings say which.
using FtpSettings = RemoteSettings;

class FtpClient final : public RemoteSite {
 public:
  explicit FtpClient(FtpSettings settings);
  ~FtpClient() override;
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  void setStatusHandler(StatusHandler handler) override { status_ = std::move(handler); }
  void setCancelFlag(const std::atomic<bool>* cancel) override { cancel_ = cancel; }

  // Connects, reads the greeting and logs on; with TLS, AUTH TLS first (the server's
  // certificate checked), then PBSZ 0 and PROT P, so that data connections are
  // protected too.
  bool logon() override;
  // PWD: the quoted path of the reply, or an empty string.
  std::string currentDirectory() override;
  bool changeDirectory(const std::string& dir) override;
  bool makeDirectory(const std::string& dir) override;
  bool parentDirectory() override;
  // STOR in image type of the whole local file under its temporary name, SIZE of what
  // arrived (where the server knows SIZE), then RNFR and RNTO over the old file. True
  // only when the server confirmed every byte and the rename.
  bool storeFile(const std::string& remotePath, const std::filesystem::path& localFile) override;
  // Plain FTP: each file to its temporary name, then the sizes of all asked in one
  // write and the renames of the whole ones in another: three round trips a file and
  // two a batch, where storeFile takes five a file.
  std::vector<bool> storeFiles(std::vector<Upload>& uploads) override;
  bool deleteFile(const std::string& remotePath) override;
  // MLST, or SIZE in image type where the server does not know MLST.
  Presence probeFile(const std::string& remotePath, const std::string& directory) override;
  // MLSD, or LIST (Unix form) where the server does not know MLSD.
  std::optional<std::vector<RemoteEntry>> listDirectory(const std::string& directory) override;
  // QUIT and close; later calls reconnect.
  void logout() override;

  const std::vector<std::string>& fullResult() const override { return fullResult_; }
  int replyCode() const override;
  bool connectionLost() const override;
  bool arrivedShort() const override { return arrivedShort_; }
  std::optional<std::chrono::microseconds> logonRoundTrip() const override { return roundTrip_; }
  const std::string& dataIp() const override { return dataIp_; }
  int dataPort() const override { return dataPort_; }

  // The masked form of a command line as it may be shown.
  static std::string MaskCommand(const std::string& line);

 private:
  struct Exchange {
    std::string command;  // empty for the greeting
    std::vector<std::string> reply;
    bool complete = false;
    std::chrono::steady_clock::time_point sent{};
  };
  struct Handle;

  // STOR of the whole file to `temporary` (and SIZE after it when `askSize`); true when
  // every byte went and, where asked, the server holds them. `size` gets the file's.
  bool sendToTemporary(const std::string& temporary, const std::filesystem::path& localFile,
                       int64_t& size, bool askSize);
  // RNFR and RNTO over the old file; true when renamed.
  bool renameOver(const std::string& temporary, const std::string& remotePath);
  bool sendCommand(const std::string& command, std::vector<std::string>* reply = nullptr);
  // Several commands on one request, each allowed to fail; their replies in order (an
  // empty one where none came). True when the request itself went through.
  bool sendCommands(const std::vector<std::string>& commands,
                    std::vector<std::vector<std::string>>& replies);
  // Plain FTP: the commands in one write on the control connection the last request
  // left open, their replies read here, so that they cost one round trip in all; the
  // next request of libcurl's finds the connection as it left it. Nothing is sent (and
  // false returned) with TLS or without an open connection: the caller sends them
  // through libcurl then. `performed` as sendCommands says it.
  bool sendTogether(const std::vector<std::string>& commands,
                    std::vector<std::vector<std::string>>& replies, bool& performed);
  // The reply to the last `command` of the request under way, or null.
  const std::vector<std::string>* replyTo(const std::string& command) const;
  bool perform(const std::string& urlPath);
  // A listing command on a folder; the data connection's text in `body`.
  bool listWith(const std::string& command, const std::string& directory, std::string& body);
  void resetHandle();
  void onDebug(int type, const char* data, std::size_t size);
  void onCommandLine(const std::string& line);
  void onReplyLine(const std::string& line);
  void finishResult(bool ok, const std::vector<std::string>* reply);

  FtpSettings settings_;
  std::unique_ptr<Handle> handle_;
  StatusHandler status_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::vector<Exchange> exchanges_;  // of the request under way
  std::string partialLine_;
  std::vector<std::string> fullResult_;
  std::string dataIp_;
  int dataPort_ = 0;
  std::string curlError_;
  int curlCode_ = 0;  // of the last request
  bool arrivedShort_ = false;  // of the last upload
  std::optional<std::chrono::microseconds> roundTrip_;  // of the last log-on
  bool timingReplies_ = false;  // while the log-on runs
  enum class SizeCommand { Unknown, Known, Missing } sizeCommand_ = SizeCommand::Unknown;
  std::string baseUrl_;
  std::string* body_ = nullptr;  // where a listing's data goes while one runs
};

// Joins a directory reported by the server and a leaf name.
std::string RemotePath(const std::string& directory, const std::string& name);
// The path part of an ftp:// URL that names an absolute path for libcurl.
std::string AbsoluteUrlPath(const std::string& remotePath);
// The path inside a 257 reply, with doubled quotes undone; empty when there is none.
std::string ParsePwdReply(const std::string& line);

}  // namespace lark
