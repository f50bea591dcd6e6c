// What publishing asks of a web server, whatever protocol reaches it: plain FTP, FTP
// with explicit TLS, or SFTP. A run makes its clients only through OpenRemoteSite, so
// that the choice of protocol is made in one place.
//
// Invariants every client keeps:
// - The password never leaves the client: a command that carries it is handed to the
//   status handler masked, and no result line quotes it.
// - No log-on value and no command holds a control character.
// - A peer is trusted only after its certificate (FTPS) or host key (SFTP) was
//   checked; a failed check fails the log-on and says why in fullResult(), and there
//   is never a fallback to an unprotected connection.
// - Paths handed in are absolute, built by the caller from currentDirectory().
// - A file on the server is replaced only whole: it is sent under its temporary name
//   (UploadTemporaryName) in the same folder, its size there checked, and only then
//   renamed over the old file, so that a visitor never gets half a page and a transfer
//   that fails leaves the published page as it was.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "publish/remote_listing.h"

namespace lark {

// The blog option "Connection Security" (key 508).
// Rsync: "SSH with rsync", rsync over ssh to the same SSH server (publish/rsync_publish.h);
// what asks one file at a time of that server (Check Server, the host key) speaks SFTP.
enum class ConnectionSecurity : int32_t { PlainFtp = 0, ExplicitTls = 1, Sftp = 2, Rsync = 3 };

// Whether the protocol goes over SSH (port 22, host keys, SFTP's client).
inline bool OverSsh(ConnectionSecurity security) {
  return security == ConnectionSecurity::Sftp || security == ConnectionSecurity::Rsync;
}

// A host key the SSH server showed that known_hosts does not list.
struct UnknownHostKey {
  std::string host;         // as known_hosts names it: "name" or "[name]:port"
  std::string keyType;      // "ssh-ed25519", "ecdsa-sha2-nistp256", ...
  std::string fingerprint;  // "SHA256:" + base64 of the key's SHA-256, without padding
};

struct RemoteSettings {
  std::string host;
  std::string port = "21";  // empty: the protocol's usual port
  std::string user;         // FTP: empty means libcurl's anonymous log-on
  std::string password;     // used only with a user name
  bool passive = true;      // FTP: PASV; otherwise PORT
  ConnectionSecurity security = ConnectionSecurity::PlainFtp;
  // FTPS: a PEM file of certificates trusted for this server (a self-signed one); the
  // system's store is used when empty.
  std::string trustedCertificates;
  // SFTP: the known_hosts file; empty means $HOME/.ssh/known_hosts.
  std::filesystem::path knownHosts;
  // SFTP: the private key; empty means the first of ~/.ssh/id_ed25519, id_ecdsa, id_rsa.
  std::filesystem::path privateKey;
  // SFTP: asked once per unknown host key; true accepts it (and adds it to
  // known_hosts). Unset: unknown keys are refused.
  std::function<bool(const UnknownHostKey&)> acceptUnknownHostKey;
};

class RemoteSite {
 public:
  // Called with every command sent (response false) and every reply line received
  // (response true), in order.
  using StatusHandler = std::function<void(bool response, const std::string& text)>;
  enum class Presence { Present, Absent, Unknown };

  virtual ~RemoteSite() = default;

  virtual void setStatusHandler(StatusHandler handler) = 0;
  // A set flag aborts the transfer under way; the operation then fails.
  virtual void setCancelFlag(const std::atomic<bool>* cancel) = 0;

  // Connects, checks the peer, and logs on.
  virtual bool logon() = 0;
  // The current directory, or an empty string.
  virtual std::string currentDirectory() = 0;
  virtual bool changeDirectory(const std::string& dir) = 0;
  virtual bool makeDirectory(const std::string& dir) = 0;
  virtual bool parentDirectory() = 0;
  // The whole local file, in binary, through its temporary name. True only when every
  // byte arrived and the file is under its own name.
  virtual bool storeFile(const std::string& remotePath, const std::filesystem::path& localFile) = 0;
  struct Upload {
    std::string remotePath;
    std::filesystem::path localFile;
    // Set by storeFiles: fewer bytes arrived than the file holds, and the words for it.
    bool arrivedShort = false;
    std::string shortBy;
  };
  // Several files, each as storeFile sends it; says of each whether it arrived whole and
  // is under its own name. A client may send them all first and then check and rename
  // them together, in fewer round trips; a file that failed here is worth sending again
  // by storeFile, which says why it fails.
  virtual std::vector<bool> storeFiles(std::vector<Upload>& uploads);
  virtual bool deleteFile(const std::string& remotePath) = 0;
  // Whether a file is on the server. "Absent" only when `directory`, the folder that
  // holds it, could be looked at, so that a server that shows nothing is never taken
  // for one that has nothing.
  virtual Presence probeFile(const std::string& remotePath, const std::string& directory) = 0;
  // The entries of a folder (without "." and ".."), or nothing when it cannot be
  // listed (fullResult() says why).
  virtual std::optional<std::vector<RemoteEntry>> listDirectory(const std::string& directory) = 0;
  // Ends the session; later calls connect again.
  virtual void logout() = 0;

  // The lines of the last reply, or what went wrong when no reply tells it.
  virtual const std::vector<std::string>& fullResult() const = 0;
  // The code of the last reply, 0 when none came. SFTP has no reply codes: its client
  // says 550 when the server refused a file operation, as an FTP server would.
  virtual int replyCode() const = 0;
  // Whether the last request failed because the connection broke under it. The next
  // request opens a new connection and logs on again.
  virtual bool connectionLost() const = 0;
  // Whether the last upload failed because fewer bytes arrived than the file holds (the
  // server's size of it, or libcurl's count of what went). Such a file is worth sending
  // again; the old one under its name is untouched.
  virtual bool arrivedShort() const = 0;
  // The network's round trip as the last log-on measured it: FTP the quickest reply to
  // a command of the log-on, SFTP the TCP handshake. Unknown before a log-on.
  virtual std::optional<std::chrono::microseconds> logonRoundTrip() const = 0;
  // Address and port of the last FTP data connection (empty and 0 for SFTP).
  virtual const std::string& dataIp() const = 0;
  virtual int dataPort() const = 0;
};

// The name a file is sent under before it is renamed over `remotePath`; a run killed
// in between leaves it behind, and the next run removes it (RemoveLeftoverUploads).
std::string UploadTemporaryName(const std::string& remotePath);
bool IsUploadTemporaryName(const std::string& name);

// Deletes the temporary files of uploads that never finished (a run killed or cut off)
// from `directory`, except names `isPage` claims (a page's own name that happens to look
// like one). Returns how many went; a folder that cannot be listed removes nothing.
int RemoveLeftoverUploads(RemoteSite& site, const std::string& directory,
                          const std::function<bool(const std::string&)>& isPage);

// The client for the settings' protocol.
std::unique_ptr<RemoteSite> OpenRemoteSite(const RemoteSettings& settings);

// An absolute server path as servers name it: doubled and closing slashes gone, "." and
// ".." segments taken as they go ("/" for the root).
std::string NormalisedRemotePath(const std::string& path);

// The port used when the option is empty: 22 for SFTP, 21 otherwise.
std::string DefaultPort(ConnectionSecurity security);

// "SHA256:" + base64 of the SHA-256 of the key blob, without padding (OpenSSH's form).
std::string HostKeyFingerprint(const std::string& keyBlob);

}  // namespace lark
