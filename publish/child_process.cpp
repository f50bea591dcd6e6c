/*
 * Runs a program with its two output streams on pipes and hands their text on line by line as it
 * arrives. RunChild spawns the child, then polls both read ends; each stream has its own splitter,
 * which turns blocks of bytes into calls of the caller's functions. Those calls are made on the
 * calling thread, from inside the loop. The exit status is collected only after that loop has
 * ended.
 */
#include "publish/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace lark {

namespace {

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_.data(), O_CLOEXEC) != 0) fds_ = {-1, -1};
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  bool ok() const { return fds_[0] >= 0; }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }
  void closeRead() { CloseOne(fds_[0]); }
  void closeWrite() { CloseOne(fds_[1]); }

 private:
  // The -1 left behind makes a second close do nothing, so RunChild can close the write ends early
  // and the destructor can still run over them.
  static void CloseOne(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::array<int, 2> fds_{-1, -1};
};

// Splits what arrives on one stream into lines; the last one without a break is handed
// on at the end.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(const std::string&)>& sink) : sink_(sink) {}
  void feed(const char* data, std::size_t size) {
    pending_.append(data, size);
    // A block may stop in the middle of a line: "ab\ncd" hands on "ab" and keeps "cd" for a later
    // block or finish.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (sink_) sink_(line);
    }
  }
  void finish() {
    if (!pending_.empty() && sink_) sink_(pending_);
    pending_.clear();
  }

 private:
  // Held by reference: the function must outlive the splitter, as RunChild's `lines` argument
  // does.
  const std::function<void(const std::string&)>& sink_;
  std::string pending_;
};

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildLines& lines,
                     const std::atomic<bool>* cancel) {
  ChildResult result;
  Pipe out, err;
  if (argv.empty() || !out.ok() || !err.ok()) {
    result.startError = argv.empty() ? EINVAL : errno;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.write(), 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must go: while one is open, read never reports the end of the stream
  // and the loop below would not finish.
  out.closeWrite();
  err.closeWrite();
  if (spawned != 0) {
    result.startError = spawned;
    return result;
  }
  result.started = true;

  LineSplitter outLines(lines.out), errLines(lines.err);
  std::array<pollfd, 2> watched{pollfd{out.read(), POLLIN, 0}, pollfd{err.read(), POLLIN, 0}};
  std::array<LineSplitter*, 2> splitters{&outLines, &errLines};
  bool terminated = false;
  char buffer[8192];
  while (watched[0].fd >= 0 || watched[1].fd >= 0) {
    // Woken every 100 ms at the latest to look at the cancel flag.
    const int ready = ::poll(watched.data(), watched.size(), 100);
    if (ready < 0 && errno != EINTR) break;
    if (cancel && cancel->load() && !terminated) {
      ::kill(pid, SIGTERM);
      terminated = true;
      result.cancelled = true;
    }
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (watched[i].fd < 0 || (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(watched[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        splitters[i]->feed(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        splitters[i]->finish();
        // poll skips a negative descriptor, so one stream can end while the other is still read;
        // Pipe closes the real one.
        watched[i].fd = -1;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace lark
