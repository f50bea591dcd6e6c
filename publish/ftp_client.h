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
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lark {

struct FtpSettings {
  std::string host;
  std::string port = "21";
  std::string user;      // empty: libcurl's anonymous log-on
  std::string password;  // used only with a user name
  bool passive = true;   // PASV; otherwise PORT
};

class FtpClient {
 public:
  // Called with every command sent (response false) and every reply line received
  // (response true), in order.
  using StatusHandler = std::function<void(bool response, const std::string& text)>;

  explicit FtpClient(FtpSettings settings);
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  void setStatusHandler(StatusHandler handler) { status_ = std::move(handler); }
  // A set flag aborts the transfer under way; the operation then fails.
  void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // Connects, reads the greeting and logs on.
  bool logon();
  // PWD: the quoted path of the reply, or an empty string.
  std::string currentDirectory();
  bool changeDirectory(const std::string& dir);
  bool makeDirectory(const std::string& dir);
  bool parentDirectory();
  // STOR in image type, from the whole local file. True only when the server
  // confirmed the transfer of every byte.
  bool storeFile(const std::string& remotePath, const std::filesystem::path& localFile);
  bool deleteFile(const std::string& remotePath);
  // Whether a file is on the server, asked after a refused deletion: MLST, or SIZE in
  // image type where the server does not know MLST. A 550 counts as "absent" only when
  // `directory`, the folder that holds the file, can be looked at the same way, so that
  // a server that shows nothing is never taken for one that has nothing.
  enum class Presence { Present, Absent, Unknown };
  Presence probeFile(const std::string& remotePath, const std::string& directory);
  // QUIT and close; later calls reconnect.
  void logout();

  // The lines of the last reply, or what went wrong when no reply tells it.
  const std::vector<std::string>& fullResult() const { return fullResult_; }
  // The code of the last reply, 0 when none came.
  int replyCode() const;
  // Whether the last request failed because the connection broke under it (or the
  // server said it was closing it), rather than by a refusal or a failed log-on. The
  // next request opens a new connection and logs on again.
  bool connectionLost() const;
  const std::string& dataIp() const { return dataIp_; }
  int dataPort() const { return dataPort_; }

  // The masked form of a command line as it may be shown.
  static std::string MaskCommand(const std::string& line);

 private:
  struct Exchange {
    std::string command;  // empty for the greeting
    std::vector<std::string> reply;
    bool complete = false;
  };
  struct Handle;

  bool sendCommand(const std::string& command, std::vector<std::string>* reply = nullptr);
  bool perform(const std::string& urlPath);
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
  std::string baseUrl_;
};

// Joins a directory reported by the server and a leaf name.
std::string RemotePath(const std::string& directory, const std::string& name);
// The path part of an ftp:// URL that names an absolute path for libcurl.
std::string AbsoluteUrlPath(const std::string& remotePath);
// The path inside a 257 reply, with doubled quotes undone; empty when there is none.
std::string ParsePwdReply(const std::string& line);

}  // namespace lark
