#include "publish/ftp_client.h"

#include <curl/curl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "publish/curl_connection.h"
#include "base/text.h"

namespace lark {

namespace {

constexpr long kReplyTimeoutSeconds = 300;

bool StartsWithCode(const std::string& line) {
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) &&
         std::isdigit(static_cast<unsigned char>(line[2]));
}

int ReplyCode(const std::vector<std::string>& reply) {
  if (reply.empty() || !StartsWithCode(reply.back())) return 0;
  return std::stoi(reply.back().substr(0, 3));
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Six comma-separated numbers as PORT and PASV carry them: h1,h2,h3,h4,p1,p2, the
// first such run of the reply taken (one to three digits each).
bool ParseHostPort(const std::string& text, std::string& ip, int& port) {
  auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  for (std::size_t start = 0; start < text.size(); ++start) {
    std::size_t pos = start;
    int n[6];
    bool matched = true;
    for (int k = 0; k < 6 && matched; ++k) {
      int digits = 0, value = 0;
      for (; digits < 3 && isDigit(pos); ++digits, ++pos) value = value * 10 + (text[pos] - '0');
      n[k] = value;
      if (digits == 0) matched = false;
      else if (k < 5 && pos < text.size() && text[pos] == ',') ++pos;
      else if (k < 5) matched = false;
    }
    if (!matched) continue;
    for (int v : n)
      if (v > 255) return false;
    ip = std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
         std::to_string(n[3]);
    port = n[4] * 256 + n[5];
    return true;
  }
  return false;
}

std::string UpperWord(const std::string& line) { return AsciiUpper(line.substr(0, line.find(' '))); }

}  // namespace

// The callbacks that reach this client; the connection itself is shared with SFTP.
struct FtpClient::Handle : CurlConnection {
  static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    static_cast<FtpClient*>(self)->onDebug(type, data, size);
    return 0;
  }
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const std::atomic<bool>* cancel = static_cast<FtpClient*>(self)->cancel_;
    return cancel && cancel->load() ? 1 : 0;
  }
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    std::string* body = static_cast<FtpClient*>(self)->body_;
    // Nothing but a listing asks for data; anything else is not taken.
    if (!body) return 0;
    body->append(data, size * count);
    return size * count;
  }
};

FtpClient::FtpClient(FtpSettings settings) : settings_(std::move(settings)) {
  InitCurlOnce();
  resetHandle();
}

FtpClient::~FtpClient() {
  // The handler may point into a log that is already gone; the QUIT of a client
  // released without logging out is not part of any conversation worth showing.
  status_ = nullptr;
  handle_.reset();
}

void FtpClient::resetHandle() {
  handle_.reset();
  auto h = std::make_unique<Handle>();
  CURL* c = h->curl;
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h->errorBuffer);
  // The debug stream is the only place libcurl shows the replies to quote commands,
  // so it is on even when nobody reads the conversation.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Handle::Debug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Handle::Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
  // libcurl looks the host up again for every passive data connection, keyed by the
  // data port, which is new each time: its cache never answers such a look-up, but it
  // keeps every entry for a minute and walks them all at each look-up, so that the n-th
  // file of a run cost time in proportion to n (a 20,000-file run fell to a third of
  // the speed of a 1,000-file one). Without the cache nothing is looked up more often.
  curl_easy_setopt(c, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Handle::Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  if (settings_.security == ConnectionSecurity::ExplicitTls) {
    // TLS 1.2 at most. Servers that insist that a data connection resume the control
    // connection's session (vsftpd's require_ssl_reuse, proftpd by default) refused
    // many of a run's transfers over TLS 1.3 (proftpd: 6 of 13, "425 Unable to build
    // data connection"; vsftpd: "522 SSL connection failed: session reuse required"):
    // a TLS 1.3 session ticket comes after the handshake, and a data connection opened
    // before this libcurl has read it makes a new session. Over 1.2 the session is
    // fixed by the handshake itself; the same runs had no failure.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                                static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    // Every connection protected, or no run: a server that refuses AUTH TLS fails the
    // log-on rather than being spoken to in the clear.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Data connections resume the control connection's TLS session (libcurl's
    // default, kept): servers such as vsftpd insist on it, so that nobody else can
    // take over a data port.
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 1L);
    if (!settings_.trustedCertificates.empty())
      curl_easy_setopt(c, CURLOPT_CAINFO, settings_.trustedCertificates.c_str());
    // Every data connection is a TLS connection of its own, for which libcurl reads the
    // trusted certificates again unless it may keep them, which it does only when they
    // come from one file and no folder: decoding them was a fifth of a run's time. The
    // folder is left out only where a file is there to trust.
    char* builtInFile = nullptr;
    curl_easy_getinfo(c, CURLINFO_CAINFO, &builtInFile);
    std::error_code missing;
    if (!settings_.trustedCertificates.empty() ||
        (builtInFile && std::filesystem::is_regular_file(builtInFile, missing)))
      curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  if (settings_.passive) {
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);
  } else {
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPRT, 0L);
  }
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  handle_ = std::move(h);
}

std::string FtpClient::MaskCommand(const std::string& line) {
  if (UpperWord(line) != "PASS" || line.size() <= 5) return line;
  // A fixed run of asterisks, so that not even the password's length shows.
  return line.substr(0, 5) + "********";
}

bool FtpClient::logon() {
  exchanges_.clear();
  if (HasControlCharacter(settings_.host) || HasControlCharacter(settings_.user) ||
      HasControlCharacter(settings_.password) ||
      HasControlCharacter(settings_.trustedCertificates)) {
    fullResult_ = {"A log-on value with a control character was not sent."};
    return false;
  }
  std::string port = settings_.port.empty() ? DefaultPort(settings_.security) : settings_.port;
  if (!IsPortNumber(port)) {
    fullResult_ = {"\"" + port + "\" is not a port number."};
    return false;
  }
  baseUrl_ = ServerUrl("ftp", UrlHost(settings_.host), port);
  if (baseUrl_.empty()) {
    fullResult_ = {"\"" + settings_.host + "\" is not a host name or address."};
    return false;
  }
  curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle_->curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(handle_->curl, CURLOPT_QUOTE, nullptr);
  roundTrip_.reset();
  timingReplies_ = true;
  bool ok = perform("/%2F");
  timingReplies_ = false;
  finishResult(ok, nullptr);
  return ok;
}

bool FtpClient::perform(const std::string& urlPath) {
  if (baseUrl_.empty()) {
    curlError_ = "Not logged on.";
    return false;
  }
  exchanges_.clear();
  partialLine_.clear();
  handle_->errorBuffer[0] = '\0';
  std::string url = baseUrl_ + urlPath;
  curl_easy_setopt(handle_->curl, CURLOPT_URL, url.c_str());
  CURLcode rc = handle_->perform();
  if (!partialLine_.empty()) onReplyLine(std::exchange(partialLine_, std::string()));
  curlError_ = handle_->errorBuffer[0] ? handle_->errorBuffer : curl_easy_strerror(rc);
  curlCode_ = rc;
  return rc == CURLE_OK;
}

bool FtpClient::sendCommand(const std::string& command, std::vector<std::string>* reply) {
  std::vector<std::vector<std::string>> replies;
  bool performed = sendCommands({command}, replies);
  if (replies.empty()) return false;  // refused before it was sent; fullResult_ says why
  const std::vector<std::string>* answer = replyTo(command);
  int code = answer ? ReplyCode(*answer) : 0;
  bool ok = performed && code >= 200 && code < 300;
  if (answer && reply) *reply = *answer;
  finishResult(ok, answer);
  return ok;
}

bool FtpClient::sendCommands(const std::vector<std::string>& commands,
                             std::vector<std::vector<std::string>>& replies) {
  replies.clear();
  // A line break would let a name smuggle a second command onto the connection.
  for (const std::string& command : commands)
    if (HasLineBreak(command)) {
      fullResult_ = {"A command with a line break was not sent."};
      return false;
    }
  curl_slist* quote = nullptr;
  for (const std::string& command : commands) {
    curl_slist* next = curl_slist_append(quote, ("*" + command).c_str());
    if (!next) {
      curl_slist_free_all(quote);
      throw LarkError("Out of memory.");
    }
    quote = next;
  }
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(c, CURLOPT_QUOTE, quote);
  bool performed = perform("/%2F");
  curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(quote);
  for (const std::string& command : commands) {
    const std::vector<std::string>* answer = replyTo(command);
    replies.push_back(answer ? *answer : std::vector<std::string>());
  }
  return performed;
}

bool FtpClient::sendTogether(const std::vector<std::string>& commands,
                             std::vector<std::vector<std::string>>& replies, bool& performed) {
  const curl_socket_t socket = handle_->lastSocket;
  if (settings_.security != ConnectionSecurity::PlainFtp || socket == CURL_SOCKET_BAD ||
      baseUrl_.empty())
    return false;
  exchanges_.clear();
  partialLine_.clear();
  curlCode_ = 0;
  std::string lines;
  for (const std::string& command : commands) lines += command + "\r\n";
  for (const std::string& command : commands) onCommandLine(command);
  auto answered = [&] {
    return std::count_if(exchanges_.begin(), exchanges_.end(), [](const Exchange& e) {
             return !e.command.empty() && e.complete;
           }) == static_cast<std::ptrdiff_t>(commands.size());
  };
  bool ok = true;
  for (std::size_t sent = 0; ok && sent < lines.size();) {
    const ssize_t n = ::send(socket, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EAGAIN) ::poll(std::array{pollfd{socket, POLLOUT, 0}}.data(), 1, 100);
    else if (!(n < 0 && errno == EINTR)) ok = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kReplyTimeoutSeconds);
  char buffer[4096];
  while (ok && !answered()) {
    if ((cancel_ && cancel_->load()) || std::chrono::steady_clock::now() > deadline) {
      ok = false;
      break;
    }
    pollfd ready{socket, POLLIN, 0};
    const int events = ::poll(&ready, 1, 100);
    if (events < 0 && errno != EINTR) ok = false;
    if (events <= 0) continue;
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    partialLine_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = partialLine_.find('\n')) != std::string::npos;) {
      std::string line = partialLine_.substr(0, end);
      partialLine_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      onReplyLine(line);
    }
  }
  if (!ok || !partialLine_.empty()) {
    // A connection whose replies were not all read must not be used again: libcurl
    // takes a shut socket for a dead connection and logs on afresh.
    ::shutdown(socket, SHUT_RDWR);
    handle_->lastSocket = CURL_SOCKET_BAD;
    curlCode_ = CURLE_RECV_ERROR;
    curlError_ = "The connection broke while the replies were read.";
    ok = false;
  }
  performed = ok;
  replies.clear();
  for (const std::string& command : commands) {
    const std::vector<std::string>* answer = replyTo(command);
    replies.push_back(answer ? *answer : std::vector<std::string>());
  }
  return true;
}

const std::vector<std::string>* FtpClient::replyTo(const std::string& command) const {
  for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it)
    if (it->command == command && it->complete) return &it->reply;
  return nullptr;
}

void FtpClient::finishResult(bool ok, const std::vector<std::string>* reply) {
  if (!reply) {
    for (auto it = exchanges_.rbegin(); it != exchanges_.rend(); ++it)
      if (!it->reply.empty()) {
        reply = &it->reply;
        break;
      }
  }
  fullResult_ = reply ? *reply : std::vector<std::string>();
  // A refusal explains itself; a broken connection or a local failure needs words.
  if (!ok && (ReplyCode(fullResult_) < 400)) {
    fullResult_.push_back(curlError_);
    std::string why = ConnectFailure(
        handle_->curl, static_cast<CURLcode>(curlCode_), settings_.host,
        settings_.port.empty() ? DefaultPort(settings_.security) : settings_.port);
    if (!why.empty()) fullResult_.push_back(why);
  }
}

std::string FtpClient::currentDirectory() {
  std::vector<std::string> reply;
  if (!sendCommand("PWD", &reply)) return {};
  for (const std::string& line : reply)
    if (line.rfind("257", 0) == 0) return ParsePwdReply(line);
  return {};
}

bool FtpClient::changeDirectory(const std::string& dir) { return sendCommand("CWD " + dir); }
bool FtpClient::makeDirectory(const std::string& dir) { return sendCommand("MKD " + dir); }
bool FtpClient::parentDirectory() { return sendCommand("CDUP"); }
bool FtpClient::deleteFile(const std::string& remotePath) {
  return sendCommand("DELE " + remotePath);
}

int FtpClient::replyCode() const { return ReplyCode(fullResult_); }

bool FtpClient::connectionLost() const {
  if (replyCode() == 421) return true;
  switch (curlCode_) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_UPLOAD_FAILED:
      return replyCode() < 400;
    default:
      return false;
  }
}

FtpClient::Presence FtpClient::probeFile(const std::string& remotePath,
                                         const std::string& directory) {
  const std::string folder = directory.empty() ? "." : directory;
  std::vector<std::string> reply;
  sendCommand("MLST " + remotePath, &reply);
  int code = ReplyCode(reply);
  if (code / 100 == 2) return Presence::Present;
  if (code == 550) return sendCommand("MLST " + folder) ? Presence::Absent : Presence::Unknown;
  // Anything but "not understood" or "not implemented" leaves the question open.
  if (code != 500 && code != 502) return Presence::Unknown;
  // Some servers refuse SIZE in ASCII type with 550, which must not read as absence.
  if (!sendCommand("TYPE I")) return Presence::Unknown;
  reply.clear();
  sendCommand("SIZE " + remotePath, &reply);
  code = ReplyCode(reply);
  if (code == 213) return Presence::Present;
  if (code == 550) return changeDirectory(folder) ? Presence::Absent : Presence::Unknown;
  return Presence::Unknown;
}

bool FtpClient::storeFile(const std::string& remotePath, const std::filesystem::path& localFile) {
  exchanges_.clear();
  curlCode_ = 0;
  arrivedShort_ = false;
  if (HasLineBreak(remotePath)) {
    fullResult_ = {"A name with a line break was not sent."};
    return false;
  }
  const std::string temporary = UploadTemporaryName(remotePath);
  int64_t size = 0;
  if (!sendToTemporary(temporary, localFile, size, sizeCommand_ != SizeCommand::Missing)) {
    finishResult(false, nullptr);
    return false;
  }
  return renameOver(temporary, remotePath);
}

std::vector<bool> FtpClient::storeFiles(std::vector<Upload>& uploads) {
  // Only where commands can go together does a batch pay; elsewhere each file goes as
  // storeFile sends it.
  if (settings_.security != ConnectionSecurity::PlainFtp) return RemoteSite::storeFiles(uploads);
  std::vector<bool> arrived(uploads.size(), false);
  struct Sent {
    std::size_t index;
    std::string temporary;
    int64_t size;
  };
  std::vector<Sent> sent;
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    exchanges_.clear();
    curlCode_ = 0;
    arrivedShort_ = false;
    if (HasLineBreak(uploads[i].remotePath)) continue;
    Sent s{i, UploadTemporaryName(uploads[i].remotePath), 0};
    if (sendToTemporary(s.temporary, uploads[i].localFile, s.size, false)) {
      sent.push_back(std::move(s));
      continue;
    }
    uploads[i].arrivedShort = arrivedShort_;
    if (arrivedShort_) uploads[i].shortBy = curlError_;
    finishResult(false, nullptr);
    if (connectionLost()) break;  // the rest go one by one, on a new connection
  }
  if (sent.empty()) return arrived;
  // What each temporary holds, all asked at once; a server without SIZE is taken at
  // libcurl's byte count, as storeFile takes it.
  std::vector<std::vector<std::string>> replies;
  bool performed = false;
  if (sizeCommand_ != SizeCommand::Missing) {
    std::vector<std::string> sizes;
    for (const Sent& s : sent) sizes.push_back("SIZE " + s.temporary);
    if (!sendTogether(sizes, replies, performed) || !performed) return arrived;
    std::vector<Sent> whole;
    for (std::size_t k = 0; k < sent.size(); ++k) {
      const int code = ReplyCode(replies[k]);
      if (code == 500 || code == 502) sizeCommand_ = SizeCommand::Missing;
      if (code == 213) sizeCommand_ = SizeCommand::Known;
      const std::string held = code == 213 ? Trim(replies[k].back().substr(3)) : std::string();
      if (code == 213 && held != std::to_string(sent[k].size)) {
        Upload& upload = uploads[sent[k].index];
        upload.arrivedShort = true;
        upload.shortBy = "The server holds " + held + " of " + std::to_string(sent[k].size) + " bytes.";
        continue;
      }
      if (code == 213 || code == 500 || code == 502) whole.push_back(sent[k]);
    }
    sent = std::move(whole);
    if (sent.empty()) return arrived;
  }
  std::vector<std::string> renames;
  for (const Sent& s : sent) {
    renames.push_back("RNFR " + s.temporary);
    renames.push_back("RNTO " + uploads[s.index].remotePath);
  }
  if (!sendTogether(renames, replies, performed) || !performed) return arrived;
  for (std::size_t k = 0; k < sent.size(); ++k)
    arrived[sent[k].index] = ReplyCode(replies[2 * k]) / 100 == 3 && ReplyCode(replies[2 * k + 1]) / 100 == 2;
  return arrived;
}

bool FtpClient::sendToTemporary(const std::string& temporary, const std::filesystem::path& localFile,
                                int64_t& size, bool askSize) {
  std::string error;
  curl_off_t fileSize = 0;
  FILE* file = OpenFileToSend(localFile, fileSize, error);
  size = fileSize;
  if (!file) {
    curlError_ = error;
    return false;
  }
  // SIZE goes on the same request, right after the transfer's 226, so that looking at
  // what arrived costs no request of its own; libcurl sends it only after a transfer
  // it took for whole.
  const std::string sizeCommand = "SIZE " + temporary;
  curl_slist* after = nullptr;
  if (askSize) {
    after = curl_slist_append(nullptr, ("*" + sizeCommand).c_str());
    if (!after) {
      std::fclose(file);
      throw LarkError("Out of memory.");
    }
  }
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, after);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &CurlConnection::ReadFromFile);
  curl_easy_setopt(c, CURLOPT_READDATA, file);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, fileSize);
  bool ok = perform(AbsoluteUrlPath(temporary));
  std::fclose(file);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
  curl_slist_free_all(after);
  if (ok) {
    // libcurl already insists on the server's confirmation; the byte count makes sure
    // that the whole file went, even if it changed while it was read.
    curl_off_t sentBytes = -1;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sentBytes);
    if (sentBytes != size) {
      ok = false;
      arrivedShort_ = true;
      curlError_ = "Sent " + std::to_string(sentBytes) + " of " + std::to_string(size) + " bytes.";
    }
  }
  if (ok && askSize) {
    // A server can confirm a transfer whose data connection was cut short (TLS closed
    // without its goodbye): what it holds is the judge.
    const std::vector<std::string>* reply = replyTo(sizeCommand);
    const int code = reply ? ReplyCode(*reply) : 0;
    if (code == 213) {
      sizeCommand_ = SizeCommand::Known;
      const std::string held = Trim(reply->back().substr(3));
      if (held != std::to_string(size)) {
        ok = false;
        arrivedShort_ = true;
        curlError_ = "The server holds " + held + " of " + std::to_string(size) + " bytes.";
      }
    } else if (code == 500 || code == 502) {
      sizeCommand_ = SizeCommand::Missing;
    }
  }
  return ok;
}

bool FtpClient::renameOver(const std::string& temporary, const std::string& remotePath) {
  std::vector<std::vector<std::string>> replies;
  const std::string from = "RNFR " + temporary, to = "RNTO " + remotePath;
  // RNTO goes without waiting for RNFR's 350: a refused RNFR makes the server refuse
  // RNTO too (503), so nothing is renamed that should not be.
  bool performed = false;
  if (!sendTogether({from, to}, replies, performed)) performed = sendCommands({from, to}, replies);
  auto renamedBy = [&](std::size_t first) {
    return performed && replies.size() >= first + 2 && ReplyCode(replies[first]) / 100 == 3 &&
           ReplyCode(replies[first + 1]) / 100 == 2;
  };
  bool renamed = renamedBy(0);
  if (!renamed && performed && replies.size() == 2 && ReplyCode(replies[0]) / 100 == 3 &&
      ReplyCode(replies[1]) / 100 == 5) {
    // Some servers (IIS among them) rename only onto a free name: the old file goes
    // first, and for that moment the page is missing, but never half there.
    performed = sendCommands({"DELE " + remotePath, from, to}, replies);
    renamed = renamedBy(1);
  }
  const std::vector<std::string>* failed = nullptr;
  if (!renamed && replies.size() >= 2)
    failed = ReplyCode(replies[replies.size() - 2]) / 100 == 3 ? replyTo(to) : replyTo(from);
  finishResult(renamed, failed);
  if (!renamed) fullResult_.insert(fullResult_.begin(), "The file arrived, but could not be renamed to " + remotePath + ".");
  return renamed;
}

bool FtpClient::listWith(const std::string& command, const std::string& directory,
                         std::string& body) {
  exchanges_.clear();
  curlCode_ = 0;
  if (HasLineBreak(directory)) {
    fullResult_ = {"A name with a line break was not sent."};
    return false;
  }
  std::string path = AbsoluteUrlPath(directory.empty() ? std::string("/") : directory);
  if (path.back() != '/') path += '/';
  CURL* c = handle_->curl;
  curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command.c_str());
  body.clear();
  body_ = &body;
  bool ok = perform(path);
  body_ = nullptr;
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  finishResult(ok, nullptr);
  return ok;
}

std::optional<std::vector<RemoteEntry>> FtpClient::listDirectory(const std::string& directory) {
  std::string body;
  if (listWith("MLSD", directory, body)) return ParseMlsd(body);
  // Only a server that does not know MLSD is asked for LIST; a refusal of the folder
  // itself would only be repeated.
  int code = replyCode();
  if (code != 500 && code != 502) return std::nullopt;
  if (listWith("LIST", directory, body)) return ParseUnixListing(body);
  return std::nullopt;
}

void FtpClient::logout() {
  // libcurl would say QUIT itself when the handle goes, but out of the conversation's
  // sight; saying it here shows the whole dialogue and ends the session cleanly.
  if (!baseUrl_.empty()) sendCommand("QUIT");
  resetHandle();
}

void FtpClient::onDebug(int type, const char* data, std::size_t size) {
  if (type == CURLINFO_HEADER_OUT) {
    std::string text(data, size);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) onCommandLine(line);
      start = end + 1;
    }
  } else if (type == CURLINFO_HEADER_IN) {
    partialLine_.append(data, size);
    std::size_t end;
    while ((end = partialLine_.find('\n')) != std::string::npos) {
      std::string line = partialLine_.substr(0, end);
      partialLine_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      onReplyLine(line);
    }
  }
}

void FtpClient::onCommandLine(const std::string& line) {
  std::string shown = MaskCommand(line);
  exchanges_.push_back({shown, {}, false, std::chrono::steady_clock::now()});
  std::string word = UpperWord(line);
  if (word == "PORT") {
    ParseHostPort(line.substr(4), dataIp_, dataPort_);
  } else if (word == "EPRT") {
    // EPRT |1|ip|port|
    std::vector<std::string> parts;
    std::string rest = line.substr(line.find(' ') == std::string::npos ? line.size()
                                                                         : line.find(' ') + 1);
    if (rest.size() > 1) {
      char d = rest[0];
      std::size_t pos = 1;
      while (pos < rest.size()) {
        std::size_t next = rest.find(d, pos);
        if (next == std::string::npos) break;
        parts.push_back(rest.substr(pos, next - pos));
        pos = next + 1;
      }
    }
    if (parts.size() >= 3 && !parts[2].empty() &&
        parts[2].find_first_not_of("0123456789") == std::string::npos &&
        parts[2].size() <= 5) {
      dataIp_ = parts[1];
      dataPort_ = std::stoi(parts[2]);
    }
  }
  if (status_) status_(false, shown);
}

void FtpClient::onReplyLine(const std::string& line) {
  // Commands sent together are answered in their order: a reply belongs to the first
  // that has none yet.
  auto open = std::find_if(exchanges_.begin(), exchanges_.end(),
                           [](const Exchange& e) { return !e.complete; });
  if (open == exchanges_.end()) {
    exchanges_.push_back({"", {}, false});
    open = exchanges_.end() - 1;
  }
  Exchange& ex = *open;
  ex.reply.push_back(line);
  const std::string& first = ex.reply.front();
  bool multiLine = StartsWithCode(first) && first.size() > 3 && first[3] == '-';
  if (!multiLine)
    ex.complete = true;
  else if (ex.reply.size() > 1 && StartsWithCode(line) && line.compare(0, 3, first, 0, 3) == 0 &&
           (line.size() == 3 || line[3] == ' '))
    ex.complete = true;
  // The quickest command of the log-on took about one round trip and hardly any of the
  // server's time; the greeting has no command to time it from.
  if (ex.complete && timingReplies_ && !ex.command.empty()) {
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - ex.sent);
    if (!roundTrip_ || took < *roundTrip_) roundTrip_ = took;
  }
  if (ex.complete && first.rfind("227", 0) == 0) {
    std::size_t open = line.find('(');
    ParseHostPort(open == std::string::npos ? line.substr(3) : line.substr(open + 1), dataIp_,
                  dataPort_);
  } else if (ex.complete && first.rfind("229", 0) == 0) {
    std::size_t bars = line.find("|||");
    if (bars != std::string::npos) {
      std::size_t end = line.find('|', bars + 3);
      std::string port = line.substr(bars + 3, end == std::string::npos ? 0 : end - bars - 3);
      if (!port.empty() && port.size() <= 5 &&
          port.find_first_not_of("0123456789") == std::string::npos) {
        dataPort_ = std::stoi(port);
        char* ip = nullptr;
        if (curl_easy_getinfo(handle_->curl, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip)
          dataIp_ = ip;
      }
    }
  }
  if (status_) status_(true, line);
}

std::string RemotePath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string AbsoluteUrlPath(const std::string& remotePath) {
  std::string out = "/";
  // The first '/' of an absolute path must reach libcurl encoded, or it is taken as the
  // separator between host and path.
  for (std::size_t i = 0; i < remotePath.size(); ++i)
    AppendUrlPathByte(out, static_cast<unsigned char>(remotePath[i]), i > 0);
  return out;
}

std::string ParsePwdReply(const std::string& line) {
  std::size_t open = line.find('"');
  if (open == std::string::npos) return {};
  std::string path;
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        path += '"';
        ++i;
      } else {
        return path;
      }
    } else {
      path += line[i];
    }
  }
  return {};
}

}  // namespace lark
