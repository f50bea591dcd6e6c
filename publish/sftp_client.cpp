/*
 * Runs each server operation as one request of a shared libcurl handle: perform() sends it and
 * records the curl code, the error text and whether the server refused, and finish() turns that
 * into fullResult_ and the status line. logon() has to succeed first, since it builds baseUrl_ and
 * learns cwd_, from which resolve() makes the absolute paths the other operations send. libcurl
 * calls back into the client during a request, for cancelling, listing text, quote replies and the
 * host key, so body_, headers_ and hostKeyRefusal_ belong to the request under way. logout() swaps
 * in a fresh handle, which ends the session.
 */
#include "publish/sftp_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include "base/errors.h"
#include "publish/curl_connection.h"
#include "publish/ssh_identity.h"

namespace lark {

namespace {

// Bounds the connection phase alone. A long transfer has no time limit set here and is ended early
// through the cancel flag.
constexpr long kConnectTimeoutSeconds = 60;

// Four characters for every three bytes begun, plus the NUL that EVP_EncodeBlock writes: a 51-byte
// key blob needs 4 * 17 + 1 = 69, and the result is cut back to 68.
std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

// Malformed text gives an empty string, which onHostKey() then refuses as a key it cannot read.
std::string FromBase64(const std::string& text) {
  std::string out(3 * (text.size() / 4) + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as bytes.
  if (!text.empty() && text.back() == '=') --size;
  // A second "=" takes off another byte: "QQ==" decodes to 3 counted bytes, of which 1 is real,
  // and "QUI=" to 3, of which 2 are.
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

// The key type named at the start of an SSH key blob (a length-prefixed string).
std::string KeyTypeOf(const std::string& blob) {
  if (blob.size() < 4) return {};
  // The length is big-endian: 00 00 00 0b is 11, the size of "ssh-ed25519".
  std::size_t length = (static_cast<unsigned char>(blob[0]) << 24) |
                       (static_cast<unsigned char>(blob[1]) << 16) |
                       (static_cast<unsigned char>(blob[2]) << 8) |
                       static_cast<unsigned char>(blob[3]);
  // The cap of 64 is tested before 4 + length is formed, so a huge length from the server cannot
  // wrap the sum and pass the size check.
  if (length == 0 || length > 64 || blob.size() < 4 + length) return {};
  std::string type = blob.substr(4, length);
  // The type becomes a word of a known_hosts line, where a space or line break would change what
  // the line says.
  for (char c : type)
    if (!IsAsciiAlnum(static_cast<unsigned char>(c)) && c != '-' && c != '@' && c != '.')
      return {};
  return type;
}

// The account this process runs as, used when the settings name no user; empty if the system has
// no entry for it.
std::string LocalUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return pw->pw_name;
  return {};
}

}  // namespace

// The callbacks are static because libcurl takes plain function pointers; each gets the client
// back through the data pointer that resetHandle() registers.
struct SftpClient::Handle : CurlConnection {
  // A result other than 0 makes libcurl abort the request. The flag is atomic, so another thread
  // may set it while perform() blocks.
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const std::atomic<bool>* cancel = static_cast<SftpClient*>(self)->cancel_;
    return cancel && cancel->load() ? 1 : 0;
  }
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    std::string* body = static_cast<SftpClient*>(self)->body_;
    // Taking fewer bytes than offered is a write error to libcurl, so a request that brings data
    // nobody asked for fails. Listings therefore set body_ first.
    if (!body) return 0;
    body->append(data, size * count);
    return size * count;
  }
  static size_t Header(char* data, size_t size, size_t count, void* self) {
    static_cast<SftpClient*>(self)->headers_.append(data, size * count);
    return size * count;
  }
  static int HostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                     void* self) {
    std::string blob;
    if (found && found->key) {
      // A length of 0 is libcurl's sign that the key is NUL-terminated base64 text, not raw bytes.
      blob = found->len ? std::string(found->key, found->len) : FromBase64(found->key);
    }
    return static_cast<SftpClient*>(self)->onHostKey(blob, static_cast<int>(match));
  }
};

// The port and user defaults are filled in before resetHandle(), which copies the user into the
// handle. libcurl's global set-up has to precede the first handle.
SftpClient::SftpClient(RemoteSettings settings) : settings_(std::move(settings)) {
  InitCurlOnce();
  port_ = settings_.port.empty() ? DefaultPort(ConnectionSecurity::Sftp) : settings_.port;
  if (settings_.user.empty()) settings_.user = LocalUserName();
  resetHandle();
}

// The handle is closed while the members its callbacks reach still exist. With status_ cleared
// first, nothing said during closing reaches the caller's handler.
SftpClient::~SftpClient() {
  status_ = nullptr;
  handle_.reset();
}

std::filesystem::path SftpClient::knownHostsFile() const { return SshKnownHostsFile(settings_); }

// Sets the options that hold for the whole session; perform() and storeFile() add those of one
// request. libcurl copies string options, so the local paths used here may go out of scope.
void SftpClient::resetHandle() {
  handle_.reset();
  auto h = std::make_unique<Handle>();
  CURL* c = h->curl;
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "sftp");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h->errorBuffer);
  // libcurl calls the progress function only with NOPROGRESS off, and cancelling depends on that
  // call.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Handle::Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Handle::Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Handle::Header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
  // The host key is always checked: libcurl calls the function below only when a
  // known_hosts file is named, so one is named even when it does not exist yet.
  const std::filesystem::path known = knownHostsFile();
  curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS,
                   known.empty() ? "/nonexistent/known_hosts" : known.c_str());
  curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, &Handle::HostKey);
  curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, this);
  long auth = 0;
  const std::filesystem::path key = SshPrivateKey(settings_);
  if (!key.empty()) {
    auth |= CURLSSH_AUTH_PUBLICKEY;
    curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, key.c_str());
    // The suffix is appended to the whole name, giving id_ed25519.pub. It is passed on only if
    // readable, as naming a missing file could spoil the key log-on.
    std::filesystem::path pub = key;
    pub += ".pub";
    if (::access(pub.c_str(), R_OK) == 0) curl_easy_setopt(c, CURLOPT_SSH_PUBLIC_KEYFILE, pub.c_str());
  }
  if (!settings_.password.empty()) {
    // Many hosts take the password only through keyboard-interactive (PAM);
    // libcurl answers its one prompt with the password.
    auth |= CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  // With neither key nor password the mask would be 0, which permits no method at all, so the
  // password method is named instead.
  curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, auth ? auth : static_cast<long>(CURLSSH_AUTH_PASSWORD));
  handle_ = std::move(h);
}

// Gives libcurl its verdict: FINE lets the connection go on, REJECT ends it before any log-on. A
// mismatch is tested ahead of acceptedKeys_, so an answer given earlier in the run cannot override
// what known_hosts holds.
int SftpClient::onHostKey(const std::string& keyBlob, int match) {
  const std::string fingerprint = HostKeyFingerprint(keyBlob);
  const std::string host = KnownHostsName(settings_.host, port_);
  if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
  if (match == CURLKHMATCH_MISMATCH) {
    hostKeyRefusal_ = "The host key of " + host + " (" + fingerprint +
                      ") is not the one known_hosts holds for it: the connection may "
                      "have been taken over. Nothing was sent. If the server's key was "
                      "changed on purpose, remove its old line from " +
                      knownHostsFile().string() + ".";
    return CURLKHSTAT_REJECT;
  }
  // Covers a later connection of the same run when the key could not be written to a file: the
  // caller is not asked twice.
  if (acceptedKeys_.count(fingerprint)) return CURLKHSTAT_FINE;
  UnknownHostKey unknown{host, KeyTypeOf(keyBlob), fingerprint};
  // A key that cannot be read, or a caller without a question to ask, counts as a refusal.
  if (keyBlob.empty() || unknown.keyType.empty() || !settings_.acceptUnknownHostKey ||
      !settings_.acceptUnknownHostKey(unknown)) {
    hostKeyRefusal_ = "The host key of " + host + " (" + fingerprint +
                      ") is not known, and it was not accepted.";
    return CURLKHSTAT_REJECT;
  }
  acceptedKeys_.insert(fingerprint);
  // Added by hand, not by libcurl: it would write back only the lines it understood
  // (losing the others) and without the port.
  const std::filesystem::path file = knownHostsFile();
  if (!file.empty()) {
    // A folder made here is private, as ssh makes it; one that was there is left as it is.
    std::error_code ec;
    if (std::filesystem::create_directories(file.parent_path(), ec) && !ec)
      ::chmod(file.parent_path().c_str(), 0700);
    // O_APPEND leaves the existing lines alone, and the mode 0600 applies only if the file is
    // created here.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // On port 2222 the line starts "[host]:2222 ssh-ed25519 AAAA", on port 22 with the bare host
      // name.
      std::string line = host + " " + unknown.keyType + " " + Base64(keyBlob) + "\n";
      // A file that does not end in a line break would glue the new line to its last.
      struct stat st {};
      if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // The first descriptor is write-only, so the last byte is read through a second one. If it
        // cannot be read, no line break is added.
        int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (reader >= 0) {
          if (::pread(reader, &last, 1, st.st_size - 1) != 1) last = '\n';
          ::close(reader);
        }
        if (last != '\n') line.insert(line.begin(), '\n');
      }
      // A partial write is reported as a failure, but the key stays accepted for this run either
      // way.
      bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      ::close(fd);
      say(true, written ? "host key " + fingerprint + " added to " + file.string()
                        : "host key " + fingerprint + " could not be added to " + file.string());
    }
  }
  return CURLKHSTAT_FINE;
}

void SftpClient::say(bool response, const std::string& text) {
  if (status_) status_(response, text);
}

// Leaves fullResult_ to finish(), so that storeFile() can judge an upload before reporting it.
// With `nobody` set, only the quote commands do any work.
bool SftpClient::perform(const std::string& remotePath, const std::vector<std::string>& quote,
                         bool nobody) {
  curl_slist* list = nullptr;
  for (const std::string& q : quote) {
    // On failure the append returns null and leaves the old list intact, so the old pointer is
    // kept until it can be freed.
    curl_slist* next = curl_slist_append(list, q.c_str());
    if (!next) {
      curl_slist_free_all(list);
      throw LarkError("Out of memory.");
    }
    list = next;
  }
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_QUOTE, list);
  curl_easy_setopt(c, CURLOPT_NOBODY, nobody ? 1L : 0L);
  const std::string url = baseUrl_ + SftpUrlPath(remotePath);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Cleared so that a message from an earlier request is not reported as the reason for this one.
  handle_->errorBuffer[0] = '\0';
  headers_.clear();
  hostKeyRefusal_.clear();
  CURLcode rc = handle_->perform();
  // libcurl keeps the list's pointer without copying it, so the list must outlive the request and
  // be detached from the handle before it is freed.
  curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(list);
  curlCode_ = rc;
  curlError_ = handle_->errorBuffer[0] ? handle_->errorBuffer : curl_easy_strerror(rc);
  // These codes mean the server turned down the request itself; replyCode() then gives 550. Other
  // failures leave it at 0.
  switch (rc) {
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_UPLOAD_FAILED:
      refused_ = true;
      break;
    default:
      refused_ = false;
  }
  return rc == CURLE_OK;
}

// Success leaves fullResult_ empty. On failure a host key refusal comes first, being more exact
// than the libcurl error that follows it.
void SftpClient::finish(bool ok) {
  fullResult_.clear();
  if (ok) return;
  if (!hostKeyRefusal_.empty()) fullResult_.push_back(hostKeyRefusal_);
  fullResult_.push_back(curlError_);
  std::string why = ConnectFailure(handle_->curl, static_cast<CURLcode>(curlCode_),
                                   settings_.host, port_);
  if (!why.empty()) fullResult_.push_back(why);
  say(true, curlError_);
}

// The values are checked before anything is sent, and each early return leaves its reason in
// fullResult_.
bool SftpClient::logon() {
  fullResult_.clear();
  if (HasControlCharacter(settings_.host) || HasControlCharacter(settings_.user) ||
      HasControlCharacter(settings_.password)) {
    fullResult_ = {"A log-on value with a control character was not sent."};
    return false;
  }
  if (!IsPortNumber(port_)) {
    fullResult_ = {"\"" + port_ + "\" is not a port number."};
    return false;
  }
  const std::string host = UrlHost(settings_.host);
  baseUrl_ = ServerUrl("sftp", host, port_);
  if (baseUrl_.empty()) {
    fullResult_ = {"\"" + settings_.host + "\" is not a host name or address."};
    return false;
  }
  say(false, "connect " + settings_.user + "@" + host + ":" + port_);
  say(false, "pwd");
  // libcurl's pwd names the path of the request: "/~/" is the user's home as the
  // server resolves it, where a relative target folder begins.
  bool ok = perform("/~/", {"pwd"}, true);
  roundTrip_.reset();
  curl_off_t lookedUp = 0, connected = 0;
  // The time between the end of the name lookup and the TCP connection is about one round trip:
  // 12000 and 47000 microseconds give 35000.
  if (ok && curl_easy_getinfo(handle_->curl, CURLINFO_NAMELOOKUP_TIME_T, &lookedUp) == CURLE_OK &&
      curl_easy_getinfo(handle_->curl, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
      connected >= lookedUp)
    roundTrip_ = std::chrono::microseconds(connected - lookedUp);
  if (ok) {
    // The reply reads 257 "/home/user" is current directory. Cutting from the first quote to the
    // last keeps a quote inside the path; a reply without a quoted path gives "/".
    std::size_t start = headers_.find("257 ");
    std::string line = start == std::string::npos ? std::string() : headers_.substr(start);
    line = line.substr(0, line.find('\n'));
    std::size_t open = line.find('"');
    std::size_t close = line.rfind('"');
    cwd_ = open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                      : std::string("/");
    // resolve() counts on a leading slash. Trailing ones are dropped except for the root's own, so
    // "/home/user/" becomes "/home/user".
    if (cwd_.empty() || cwd_.front() != '/') cwd_ = "/" + cwd_;
    while (cwd_.size() > 1 && cwd_.back() == '/') cwd_.pop_back();
    say(true, "\"" + cwd_ + "\"");
  }
  finish(ok);
  return ok;
}

// Works on text alone, without asking the server: in "/home/user", "blog/../img" becomes
// "/home/user/img".
std::string SftpClient::resolve(const std::string& dir) const {
  return NormalisedRemotePath(!dir.empty() && dir.front() == '/' ? dir : cwd_ + "/" + dir);
}

// A failed listing gives nothing, while an empty folder gives an empty list; probeFile() relies on
// the difference.
std::optional<std::vector<RemoteEntry>> SftpClient::listDirectory(const std::string& directory) {
  const std::string path = resolve(directory);
  say(false, "ls " + path);
  std::string body;
  body_ = &body;
  // The trailing slash tells libcurl to list a folder instead of fetching a file.
  bool ok = perform(path == "/" ? path : path + "/", {}, false);
  body_ = nullptr;
  finish(ok);
  if (!ok) return std::nullopt;
  std::vector<RemoteEntry> entries = ParseUnixListing(body);
  say(true, std::to_string(entries.size()) + " entries");
  return entries;
}

bool SftpClient::changeDirectory(const std::string& dir) {
  if (HasControlCharacter(dir)) {
    fullResult_ = {"A name with a control character was not sent."};
    return false;
  }
  const std::string path = resolve(dir);
  say(false, "cd " + path);
  // The listing is collected and dropped: without a body the write callback would fail the
  // request.
  std::string body;
  body_ = &body;
  bool ok = perform(path == "/" ? path : path + "/", {}, false);
  body_ = nullptr;
  finish(ok);
  // Moves only after the listing succeeded, so a failed change keeps the old folder.
  if (ok) cwd_ = path;
  return ok;
}

bool SftpClient::quoteCommand(const std::string& verb, const std::string& path) {
  if (HasControlCharacter(path)) {
    fullResult_ = {"A name with a control character was not sent."};
    return false;
  }
  const std::string command = verb + " " + QuoteSftpArgument(path);
  say(false, command);
  // The path is already in the command, so the request itself just names the root and transfers
  // nothing.
  bool ok = perform("/", {command}, true);
  finish(ok);
  if (ok) say(true, "ok");
  return ok;
}

bool SftpClient::makeDirectory(const std::string& dir) { return quoteCommand("mkdir", resolve(dir)); }

// Shortens the kept path, "/home/user" to "/home", without a request, so there is nothing to fail.
bool SftpClient::parentDirectory() {
  say(false, "cd ..");
  cwd_ = resolve("..");
  fullResult_.clear();
  return true;
}

bool SftpClient::deleteFile(const std::string& remotePath) {
  return quoteCommand("rm", resolve(remotePath));
}

// Absent is claimed only after a successful listing of the file's own folder; every doubt is
// Unknown.
SftpClient::Presence SftpClient::probeFile(const std::string& remotePath,
                                           const std::string& directory) {
  std::optional<std::vector<RemoteEntry>> entries = listDirectory(directory);
  if (!entries) return Presence::Unknown;
  const std::string path = resolve(remotePath);
  const std::string leaf = path.substr(path.rfind('/') + 1);
  // For "/www/a.html" the last slash is at 4 and the parent is "/www"; for "/a.html" it is at 0,
  // and the minimum of 1 keeps "/".
  if (resolve(directory) != path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)))
    return Presence::Unknown;
  for (const RemoteEntry& e : *entries)
    if (e.name == leaf) return Presence::Present;
  return Presence::Absent;
}

// Sends to a temporary name and renames once the byte count agrees, so a failed or short transfer
// leaves the live file untouched.
bool SftpClient::storeFile(const std::string& remotePath, const std::filesystem::path& localFile) {
  fullResult_.clear();
  // Reset because the checks below may return before any request, and connectionLost() and
  // replyCode() would otherwise describe the previous one.
  curlCode_ = 0;
  refused_ = false;
  arrivedShort_ = false;
  if (HasControlCharacter(remotePath)) {
    fullResult_ = {"A name with a control character was not sent."};
    return false;
  }
  std::string error;
  curl_off_t size = 0;
  FILE* file = OpenFileToSend(localFile, size, error);
  if (!file) {
    fullResult_ = {error};
    return false;
  }
  const std::string path = resolve(remotePath);
  const std::string temporary = UploadTemporaryName(path);
  say(false, "put " + temporary);
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &CurlConnection::ReadFromFile);
  curl_easy_setopt(c, CURLOPT_READDATA, file);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, size);
  bool ok = perform(temporary, {}, false);
  std::fclose(file);
  // The handle is shared, so upload mode and the pointer to the closed file must not reach the
  // next request.
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
  if (ok) {
    // Starts at -1 so that a count libcurl cannot give is treated as a short upload, even for an
    // empty file.
    curl_off_t sent = -1;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    if (sent != size) {
      ok = false;
      arrivedShort_ = true;
      curlError_ = "Sent " + std::to_string(sent) + " of " + std::to_string(size) +
                   " bytes.";
    }
  }
  if (!ok) {
    finish(false);
    return false;
  }
  say(true, std::to_string(size) + " bytes sent");
  // SFTP's rename (version 3, which OpenSSH speaks) does not replace a file, so the old
  // one goes first: for that moment the page is missing, but never half there.
  const std::string rm = "*rm " + QuoteSftpArgument(path);
  // The "*" before rm lets libcurl go on when it fails, as on a first upload with no old file. The
  // rename has none, so its failure fails the request.
  const std::string rename = "rename " + QuoteSftpArgument(temporary) + " " + QuoteSftpArgument(path);
  say(false, rename);
  ok = perform("/", {rm, rename}, true);
  finish(ok);
  if (ok) say(true, "ok");
  return ok;
}

// Names the errors of a connection that broke during a request; failing to connect or to log on is
// not among them.
bool SftpClient::connectionLost() const {
  switch (curlCode_) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

// The settings and acceptedKeys_ survive, so a later logon() can start a new session without
// repeating the host key question.
void SftpClient::logout() {
  if (!baseUrl_.empty()) say(false, "quit");
  resetHandle();
}

// "~" stays unencoded, which logon() needs for "/~/". A relative path gains a leading slash: "my
// page" becomes "/my%20page".
std::string SftpUrlPath(const std::string& remotePath) {
  std::string out;
  if (remotePath.empty() || remotePath.front() != '/') out = "/";
  for (unsigned char c : remotePath) AppendUrlPathByte(out, c, true);
  return out;
}

// The text a"b\c becomes "a\"b\\c", so a quote or backslash in a name cannot end the argument
// early.
std::string QuoteSftpArgument(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace lark
