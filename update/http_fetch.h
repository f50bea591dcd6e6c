// One HTTP GET into memory with libcurl, reporting every block received and stopping
// when asked.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace lark {

struct FetchResult {
  // True only for a complete body with a 2xx status: an error page is never a file.
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;  // libcurl's reason or the status, when not ok
};

// Called after every block with the running byte total and the size the server
// announced (0 when none).
using FetchProgress = std::function<void(int64_t total, int64_t announced)>;

struct FetchLimits {
  long connectSeconds = 90;
  // The transfer ends when nothing arrives for this long.
  long stallSeconds = 90;
  // ... and when it has not ended this long after it began, however slowly bytes come.
  // The update check holds all its requests together to this.
  long totalSeconds = 900;
  // More than any update archive could be; a server that sends more is refused.
  std::size_t largestBody = 256u << 20;
};

FetchResult HttpFetch(const std::string& url, const FetchProgress& progress, const std::atomic<bool>* cancel,
                      const FetchLimits& limits = {});

// What every request says it is: "Larkpage/<version>".
std::string UserAgent();

// The progress bar's value: total * 100 / (announced + 100), held to 0..100. Without an
// announced size it rises by 1 per byte.
int ProgressPercent(int64_t total, int64_t announced);

}  // namespace lark
