// What the protocol clients of publishing share of libcurl: starting the library once,
// one easy handle kept in a multi handle of its own (so the connection stays cached
// between requests), the wait loop that drives it, and reading the file being sent.
#pragma once
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace lark {

// Starts libcurl once for the process; throws LarkError when it cannot.
void InitCurlOnce();

// Whether a value holds a byte below 0x20 or DEL: such a value would end a protocol
// line early and send the rest as a command of its own.
bool HasControlCharacter(const std::string& text);

bool IsAsciiAlnum(unsigned char c);

// Appends one byte of a URL path: letters, digits, '-', '_', '~' (and '/' when
// `keepSlash`) as they are, every other byte percent-encoded. Dots are encoded too, so
// that no ".." segment is ever folded away by the URL parser.
void AppendUrlPathByte(std::string& out, unsigned char c, bool keepSlash);

// Whether text is a TCP port number: digits only, 1 to 65535.
bool IsPortNumber(const std::string& text);
// The host as a URL names it: an IPv6 address in brackets.
std::string UrlHost(const std::string& host);
// "scheme://host:port" as libcurl makes it, without a closing '/'; empty when libcurl
// refuses the host (urlHost as UrlHost gives it) or the port.
std::string ServerUrl(const char* scheme, const std::string& urlHost, const std::string& port);

// The local file of an upload, open for reading, and its size; null with the reason in
// `error` when it cannot be opened or is not a regular file.
FILE* OpenFileToSend(const std::filesystem::path& file, curl_off_t& size, std::string& error);

// Words for a connection that could not be made at all, which libcurl leaves vague
// ("Couldn't connect to server"): refused (nothing listens there), or why not. Empty
// for every other failure.
std::string ConnectFailure(CURL* curl, CURLcode code, const std::string& host,
                           const std::string& port);

struct CurlConnection {
  // Makes both handles; throws LarkError when libcurl cannot.
  CurlConnection();
  ~CurlConnection();
  CurlConnection(const CurlConnection&) = delete;
  CurlConnection& operator=(const CurlConnection&) = delete;

  // Like curl_easy_perform, but never waits long for an event libcurl does not ask
  // for: this libcurl can miss the moment a data connection is made and would otherwise
  // sleep a whole second before it notices.
  CURLcode perform();

  // CURLOPT_READFUNCTION over a FILE* given as CURLOPT_READDATA.
  static size_t ReadFromFile(char* buffer, size_t size, size_t count, void* file);

  CURL* curl = nullptr;
  CURLM* multi = nullptr;
  // The socket of the connection the last request used, kept open in the multi handle's
  // cache, or CURL_SOCKET_BAD when it did not survive the request.
  curl_socket_t lastSocket = CURL_SOCKET_BAD;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace lark
