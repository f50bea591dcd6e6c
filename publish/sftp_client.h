// Publishing over SFTP (SSH), through libcurl and libssh2: one easy handle for a run,
// so the SSH session is opened and checked once and reused.
//
// SFTP has no current directory on the server; the client keeps one as a path, begun
// at the log-on folder the server reports (the user's home, where a relative path of
// the server's own begins: libcurl's "/~/"), and "changing" to a folder checks that it
// can be listed. Folder commands go as libcurl's SFTP quote commands (mkdir, rm, pwd).
//
// The server's host key is looked up in known_hosts: a listed matching key passes, a
// key that differs from the listed one is always refused (someone may be in between),
// and an unknown key is shown with its fingerprint to the caller's question; an
// accepted key is added to known_hosts. The status handler hears a short conversation
// in the FTP one's place ("mkdir ...", "put ...", and what came of it), never a secret.
#pragma once
#include <set>

#include "publish/remote_site.h"

namespace lark {

class SftpClient final : public RemoteSite {
 public:
  explicit SftpClient(RemoteSettings settings);
  ~SftpClient() override;
  SftpClient(const SftpClient&) = delete;
  SftpClient& operator=(const SftpClient&) = delete;

  void setStatusHandler(StatusHandler handler) override { status_ = std::move(handler); }
  void setCancelFlag(const std::atomic<bool>* cancel) override { cancel_ = cancel; }

  bool logon() override;
  std::string currentDirectory() override { return cwd_; }
  bool changeDirectory(const std::string& dir) override;
  bool makeDirectory(const std::string& dir) override;
  bool parentDirectory() override;
  bool storeFile(const std::string& remotePath, const std::filesystem::path& localFile) override;
  bool deleteFile(const std::string& remotePath) override;
  Presence probeFile(const std::string& remotePath, const std::string& directory) override;
  std::optional<std::vector<RemoteEntry>> listDirectory(const std::string& directory) override;
  void logout() override;

  const std::vector<std::string>& fullResult() const override { return fullResult_; }
  int replyCode() const override { return refused_ ? 550 : 0; }
  bool connectionLost() const override;
  bool arrivedShort() const override { return arrivedShort_; }
  std::optional<std::chrono::microseconds> logonRoundTrip() const override { return roundTrip_; }
  const std::string& dataIp() const override { return noIp_; }
  int dataPort() const override { return 0; }

 private:
  struct Handle;

  void resetHandle();
  // One request on a path of the server; `quote` commands run before it.
  bool perform(const std::string& remotePath, const std::vector<std::string>& quote,
               bool nobody);
  bool quoteCommand(const std::string& verb, const std::string& path);
  void say(bool response, const std::string& text);
  void finish(bool ok);
  // A folder named as the FTP options name it (relative to the current one, or
  // absolute), as an absolute path without "." or ".." segments.
  std::string resolve(const std::string& dir) const;
  int onHostKey(const std::string& keyBlob, int match);
  std::filesystem::path knownHostsFile() const;

  RemoteSettings settings_;
  std::unique_ptr<Handle> handle_;
  StatusHandler status_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::string baseUrl_;  // sftp://host:port
  std::string port_;
  std::string cwd_;
  std::vector<std::string> fullResult_;
  std::string curlError_;
  int curlCode_ = 0;
  bool refused_ = false;
  bool arrivedShort_ = false;
  std::optional<std::chrono::microseconds> roundTrip_;
  std::string hostKeyRefusal_;         // why the last host key was not taken
  std::set<std::string> acceptedKeys_;  // fingerprints accepted during this run
  std::string headers_;                 // quote replies of the request under way
  std::string* body_ = nullptr;
  std::string noIp_;
};

// The path part of an sftp:// URL for an absolute path, every byte but letters,
// digits, "-_~" and "/" percent-encoded (so that no ".." can be folded away).
std::string SftpUrlPath(const std::string& remotePath);
// An argument of a libcurl SFTP quote command: in double quotes, with '"' and '\'
// escaped.
std::string QuoteSftpArgument(const std::string& text);

}  // namespace lark
