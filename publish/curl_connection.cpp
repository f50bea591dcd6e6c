/*
 * Drives libcurl transfers one at a time and prepares what they need: checked and encoded URL
 * parts, the file to send and words for a failed connection. A CurlConnection pairs one easy
 * handle with one multi handle; perform joins them for a single request and parts them again,
 * while the multi handle keeps the connection for the next one. The caller sets the request's
 * options on the easy handle before each call to perform.
 */
#include "publish/curl_connection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/errors.h"

namespace lark {

namespace {

constexpr int kLongestWaitMs = 10;

}  // namespace

void InitCurlOnce() {
  static std::once_flag once;
  // When the function throws, call_once leaves the flag unset, so a later call tries the start
  // again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw LarkError("The network library could not be started.");
  });
}

bool HasControlCharacter(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void AppendUrlPathByte(std::string& out, unsigned char c, bool keepSlash) {
  static const char* hex = "0123456789ABCDEF";
  if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == '~' || (keepSlash && c == '/')) {
    out += static_cast<char>(c);
  } else {
    out += '%';
    // The high four bits give the first digit, the low four the second: '.' is 0x2E and becomes
    // "%2E".
    out += hex[c >> 4];
    out += hex[c & 15];
  }
}

CurlConnection::CurlConnection() : curl(curl_easy_init()), multi(curl_multi_init()) {
  if (!curl || !multi) {
    // The destructor does not run for an object whose constructor throws, so the handle that was
    // made is freed here.
    if (curl) curl_easy_cleanup(curl);
    if (multi) curl_multi_cleanup(multi);
    throw LarkError("The network library could not make a connection handle.");
  }
}

CurlConnection::~CurlConnection() {
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
}

bool IsPortNumber(const std::string& text) {
  // The length is tested before std::stoi runs, which therefore never sees more than five digits
  // and cannot overflow. Leading zeros pass: "00021" counts as 21.
  return !text.empty() && text.size() <= 5 &&
         text.find_first_not_of("0123456789") == std::string::npos && std::stoi(text) > 0 &&
         std::stoi(text) <= 65535;
}

std::string UrlHost(const std::string& host) {
  // An empty host has no ':', so front() is never called on an empty string.
  if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
  return host;
}

std::string ServerUrl(const char* scheme, const std::string& urlHost, const std::string& port) {
  CURLU* url = curl_url();
  char* text = nullptr;
  const bool ok = url && curl_url_set(url, CURLUPART_SCHEME, scheme, 0) == CURLUE_OK &&
                  curl_url_set(url, CURLUPART_HOST, urlHost.c_str(), 0) == CURLUE_OK &&
                  curl_url_set(url, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK;
  std::string made = ok && text ? text : "";
  if (!made.empty() && made.back() == '/') made.pop_back();
  // Reached on failure too: both calls accept the null pointer left by a step that did not
  // succeed.
  curl_free(text);
  curl_url_cleanup(url);
  return made;
}

FILE* OpenFileToSend(const std::filesystem::path& file, curl_off_t& size, std::string& error) {
  FILE* open = std::fopen(file.c_str(), "rb");
  if (!open) {
    error = "Cannot open " + file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // Asked of the open file, not of its path, so the size belongs to the file that will be read
  // even if another is renamed over it. fopen can open a directory for reading; the type test
  // turns it away.
  if (::fstat(fileno(open), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(open);
    error = "Cannot read " + file.string() + ": not a regular file";
    return nullptr;
  }
  size = static_cast<curl_off_t>(st.st_size);
  return open;
}

std::string ConnectFailure(CURL* curl, CURLcode code, const std::string& host,
                           const std::string& port) {
  if (code != CURLE_COULDNT_CONNECT) return {};
  long error = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &error);
  const std::string where = host + " port " + port;
  if (error == ECONNREFUSED)
    return "The connection to " + where + " was refused: no server listens there.";
  if (error != 0)
    return "No connection to " + where + " could be made: " + std::strerror(static_cast<int>(error)) + ".";
  return "No connection to " + where + " could be made.";
}

CURLcode CurlConnection::perform() {
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  int running = 1;
  // After an event the next wait is none: the step libcurl takes on it (a PASV reply
  // read) may need another call before libcurl asks for the next event (the data
  // connection's connect), and it sets no timer for that, so that every upload waited
  // a whole kLongestWaitMs. Without events the wait doubles up to kLongestWaitMs.
  int waitMs = 0;
  while (running) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (!running) break;
    int events = 0;
    if (curl_multi_poll(multi, nullptr, 0, waitMs, &events) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // Quiet rounds wait 0, 1, 2, 4, 8, then 10 ms each time; one event brings the wait back to 0.
    waitMs = events > 0 ? 0 : std::min(std::max(1, waitMs * 2), kLongestWaitMs);
  }
  int left = 0;
  // A failed transfer does not make curl_multi_perform fail; its own result comes only in this
  // message.
  while (CURLMsg* msg = curl_multi_info_read(multi, &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) result = msg->data.result;
  // Asked while the handle is still in the multi handle, whose cache holds the connection.
  lastSocket = CURL_SOCKET_BAD;
  if (result == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &lastSocket);
  // The handle must leave on every path, or the next perform could not add it again.
  curl_multi_remove_handle(multi, curl);
  return result;
}

size_t CurlConnection::ReadFromFile(char* buffer, size_t size, size_t count, void* file) {
  FILE* f = static_cast<FILE*>(file);
  size_t n = std::fread(buffer, size, count, f);
  // fread returns 0 both at the end and on an error. Passing that 0 on after an error would tell
  // libcurl that the file was complete.
  if (n == 0 && std::ferror(f)) return CURL_READFUNC_ABORT;
  return n;
}

}  // namespace lark
