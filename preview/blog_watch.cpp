/*
 * Turns bursts of inotify events into single callbacks. The constructor opens an inotify
 * descriptor and a wake pipe, then starts a thread that sleeps in poll on both. That thread drains
 * events, notes whether the blog's name was among them, and calls back after a quiet wait.
 * Stopping writes to the pipe and joins the thread, which must happen before the descriptors are
 * closed.
 */
#include "preview/blog_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/errors.h"

namespace lark {

BlogWatch::BlogWatch(std::filesystem::path blogFile, std::chrono::milliseconds quiet, std::function<void()> changed)
    : blogFile_(std::move(blogFile)), quiet_(quiet), changed_(std::move(changed)) {
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) throw LarkError(std::string("Cannot watch the blog file: ") + std::strerror(errno));
  // A bare file name has an empty parent path, so the current folder is watched.
  const std::filesystem::path folder = blogFile_.parent_path().empty() ? "." : blogFile_.parent_path();
  if (inotify_add_watch(inotify_, folder.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE) < 0 ||
      pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(inotify_);
    throw LarkError("Cannot watch " + folder.string() + ": " + std::strerror(error));
  }
  thread_ = std::thread([this] { run(); });
}

BlogWatch::~BlogWatch() {
  stop();
  ::close(inotify_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void BlogWatch::stop() {
  // After a join the thread is no longer joinable, so the destructor may follow an explicit
  // stop().
  if (!thread_.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
  thread_.join();
}

// Reads what inotify holds; true when one of the events was about the blog file.
bool BlogWatch::readEvents(bool report) {
  alignas(inotify_event) char buffer[16 * 1024];
  bool aboutBlog = false;
  const std::string name = blogFile_.filename().string();
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && name == event->name) aboutBlog = true;
      // Records vary in length: the header plus len bytes of padded name.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return report && aboutBlog;
}

void BlogWatch::run() {
  bool pending = false;
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Waits without limit until the blog is written; then any event in the folder restarts the
    // quiet wait. With 300 ms, writes at 0, 200 and 400 ms give one callback near 700 ms.
    const int ready = ::poll(fds, 2, pending ? static_cast<int>(quiet_.count()) : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (ready == 0) {
      // Quiet for the whole wait after a write: the save is over.
      pending = false;
      changed_();
      readEvents(false);
      continue;
    }
    if (readEvents(true)) pending = true;
  }
}

}  // namespace lark
