// A full disk for the test's own process: while one of these lives, no file grows
// past `bytes` (RLIMIT_FSIZE; a write past it fails with EFBIG instead of raising
// SIGXFSZ). A real failure of the system's write, without root or a small mount.
#pragma once
#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace lark::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &before_) != 0) throw std::runtime_error("getrlimit failed");
    previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  sighandler_t previousSignal_ = SIG_DFL;
};

}  // namespace lark::test
