/*
 * Runs one blocking libcurl transfer and collects the answer in memory. A Transfer on HttpFetch's
 * stack is shared with the two callbacks: OnBlock appends data, enforces the size limit and
 * reports progress, while OnProgress only looks at the cancel flag. Either one aborts by its
 * return value, and HttpFetch then works out the reason from the Transfer. Transfer failures come
 * back in FetchResult, but a failed global start of libcurl throws.
 */
#include "update/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/program_version.h"

namespace lark {

namespace {

struct Transfer {
  CURL* curl = nullptr;
  const FetchProgress* progress = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::size_t largest = 0;
  std::string body;
  bool tooLarge = false;
};

// If the start throws, call_once leaves the flag unset, so the next fetch tries again.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw LarkError("The network library could not be started.");
  });
}

// A null flag means that the transfer cannot be cancelled.
bool Cancelled(const Transfer& t) { return t.cancel && t.cancel->load(); }

size_t OnBlock(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (Cancelled(t)) return 0;
  // Checked before appending, so the body never grows past the limit; a body of exactly that size
  // is accepted. Returning 0 for a block that holds data makes libcurl abort.
  if (t.body.size() + n > t.largest) {
    t.tooLarge = true;
    return 0;
  }
  t.body.append(data, n);
  if (*t.progress) {
    curl_off_t announced = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    (*t.progress)(static_cast<int64_t>(t.body.size()), announced > 0 ? announced : 0);
  }
  return n;
}

// libcurl calls this often, also while nothing arrives: the place where "Stop Download"
// aborts a transfer that is waiting on a slow server.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(*static_cast<Transfer*>(user)) ? 1 : 0;
}

}  // namespace

std::string UserAgent() { return std::string("Larkpage/") + kProgramVersion; }

int ProgressPercent(int64_t total, int64_t announced) {
  // The 100 added keeps the divisor above zero: 300 bytes of 900 give 30000 / 1000 = 30, and all
  // 900 give 90.
  const int64_t percent = total * 100 / (std::max<int64_t>(announced, 0) + 100);
  return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

FetchResult HttpFetch(const std::string& url, const FetchProgress& progress, const std::atomic<bool>* cancel,
                      const FetchLimits& limits) {
  InitCurlOnce();
  FetchResult result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "cannot start libcurl";
    return result;
  }
  Transfer t;
  t.curl = curl.get();
  t.progress = &progress;
  t.cancel = cancel;
  t.largest = limits.largestBody;
  char reason[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(t.curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed, so a 302 ends as an HTTP status error.
  curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(t.curl, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
  curl_easy_setopt(t.curl, CURLOPT_TIMEOUT, limits.totalSeconds);
  const std::string agent = UserAgent();
  curl_easy_setopt(t.curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, OnBlock);
  curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(t.curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(t.curl, CURLOPT_XFERINFODATA, &t);
  // libcurl calls OnProgress only when this is switched off.
  curl_easy_setopt(t.curl, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(t.curl);
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(t.body);
  // Both callbacks' aborts look alike in the code libcurl returns, so the Transfer's own state is
  // asked first.
  if (code != CURLE_OK) {
    result.error = t.tooLarge ? "the answer is larger than any update" : Cancelled(t) ? "cancelled"
                   : reason[0]                                         ? reason
                                                                       : curl_easy_strerror(code);
  } else if (result.status < 200 || result.status > 299) {
    result.error = "HTTP status " + std::to_string(result.status);
  } else {
    result.ok = true;
  }
  return result;
}

}  // namespace lark
