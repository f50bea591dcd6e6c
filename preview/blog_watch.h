// Watches a blog file for writes (inotify on its folder, so that a file replaced by a
// rename, as compaction and repair do, is seen too) and calls back once the writes have
// stopped for a moment: a save writes the file several times in a row.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace lark {

class BlogWatch {
 public:
  // `changed` runs on the watch's own thread. What is written meanwhile (the run that
  // `changed` starts writes its page table into the blog) is the program's own doing and
  // is let go when it returns. Throws LarkError when the folder cannot be watched.
  BlogWatch(std::filesystem::path blogFile, std::chrono::milliseconds quiet, std::function<void()> changed);
  ~BlogWatch();
  BlogWatch(const BlogWatch&) = delete;
  BlogWatch& operator=(const BlogWatch&) = delete;

  void stop();

 private:
  void run();
  bool readEvents(bool report);

  std::filesystem::path blogFile_;
  std::chrono::milliseconds quiet_;
  std::function<void()> changed_;
  int inotify_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace lark
