/*
 * Runs wrenpost-cli as a child process, measures its progress from its output pipe and from
 * inotify events, and sends SIGKILL once the wanted count is reached. One poll loop feeds both
 * sources into a single RunOutcome and tests the kill condition after each round, until the pipe
 * reports its end. Only then is the child reaped and its status turned into an exit code or a
 * signal number. The folder watch is set up before the child starts and outlives it, so early
 * events are counted and files still open afterwards can be waited for.
 */
#include "tests/faults/killed_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace lark::test {

namespace fs = std::filesystem;

namespace {

// A run that neither prints nor touches a file for this long is hung, not slow.
constexpr auto kNoSignOfLife = std::chrono::minutes(5);

// Owns one descriptor, with -1 for none. Copying is deleted because two owners would close the
// same number twice, and the second close could hit a descriptor opened in between.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

const char* Name(Progress p) {
  switch (p) {
    case Progress::Start: return "at the start";
    case Progress::Lines: return "lines printed";
    case Progress::Began: return "files begun";
    case Progress::Finished: return "files finished";
    case Progress::Deleted: return "files deleted";
    case Progress::Commits: return "commits begun";
  }
  return "?";
}

// Counts what a run does in its folders from their inotify events.
class FolderWatch {
 public:
  // The non-blocking flag lets read() drain the queue and return when it is empty. For a blog
  // named blog.zdb the name to look for is "blog.zdb-journal", SQLite's rollback journal. The two
  // folders must be different directories: inotify keeps one watch per directory, and a second add
  // would replace the first one's mask.
  explicit FolderWatch(const RunFolders& folders)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        journal_(folders.blog.filename().string() + "-journal") {
    if (fd_.get() < 0) throw std::runtime_error("inotify_init1 failed");
    work_ = ::inotify_add_watch(fd_.get(), folders.work.c_str(),
                                IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE);
    if (work_ < 0) throw std::runtime_error("cannot watch " + folders.work.string());
    blogFolder_ = ::inotify_add_watch(fd_.get(), folders.blog.parent_path().c_str(), IN_CREATE);
    if (blogFolder_ < 0) throw std::runtime_error("cannot watch " + folders.blog.string());
  }
  int fd() const { return fd_.get(); }

  void read(RunOutcome& r) {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
      if (n <= 0) return;
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        // Events vary in size: each header is followed by len bytes of padded name, so the step
        // has to include both.
        p += sizeof(inotify_event) + e->len;
        // Must come before the next test, since an overflow event carries no name and would be
        // skipped there.
        if (e->mask & IN_Q_OVERFLOW) overflowed_ = true;
        if (e->len == 0 || (e->mask & IN_ISDIR)) continue;
        if (e->wd == blogFolder_) {
          if ((e->mask & IN_CREATE) && journal_ == e->name) ++r.commits;
          continue;
        }
        // Opens for reading count as begun too, and either kind of close balances them in open_.
        // Only a close after writing counts as finished.
        if (e->mask & IN_OPEN) {
          ++r.began;
          ++open_;
        }
        if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) --open_;
        if (e->mask & IN_CLOSE_WRITE) ++r.finished;
        if (e->mask & IN_DELETE) ++r.deleted;
      }
    }
  }

  // Every file opened in the work folder since the watch began has been closed again.
  bool quiet() const { return overflowed_ || open_ <= 0; }

 private:
  Fd fd_;
  std::string journal_;
  int work_ = -1, blogFolder_ = -1;
  // Opens minus closes. A file opened before the watch and closed after it takes this below zero,
  // which is why quiet() accepts negative values.
  int open_ = 0;
  // Lost events may include closes, which would leave open_ above zero for good, so quiet() then
  // stops waiting.
  bool overflowed_ = false;
};

int Reached(const RunOutcome& r, Progress by) {
  switch (by) {
    case Progress::Start: return 0;
    case Progress::Lines: return r.lines;
    case Progress::Began: return r.began;
    case Progress::Finished: return r.finished;
    case Progress::Deleted: return r.deleted;
    case Progress::Commits: return r.commits;
  }
  return 0;
}

}  // namespace

// For example, Finished with a count of 7 gives "kill after 7 files finished".
std::string Moment::describe() const {
  if (by == Progress::Start) return "kill at the start";
  return "kill after " + std::to_string(count) + " " + Name(by);
}

std::string RunOutcome::summary() const {
  std::string s = killed ? "was killed" : "ended with exit code " + std::to_string(exitCode);
  s += " after " + std::to_string(lines) + " lines, " + std::to_string(began) + " files begun, " +
       std::to_string(finished) + " finished, " + std::to_string(deleted) + " deleted, " +
       std::to_string(commits) + " commits begun";
  char time[32];
  std::snprintf(time, sizeof time, ", %.1f s", seconds);
  return s + time;
}

std::string RunOutcome::outputTail() const {
  return output.size() <= kOutputTail ? output : output.substr(output.size() - kOutputTail);
}

fs::path CliProgram() { return fs::path(LARK_BIN_DIR) / "wrenpost-cli"; }

RunOutcome RunCliProcess(const std::vector<std::string>& args, const RunFolders& folders,
                         std::optional<Moment> killAt) {
  FolderWatch watch(folders);

  std::vector<std::string> argv = {CliProgram().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
  // null pointer marks the end of the list.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  int fds[2];
  // With close-on-exec the child keeps only the copies made on descriptors 1 and 2, so the pipe
  // ends when those are closed.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  Fd readEnd(fds[0]), writeEnd(fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 2);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held its own write end, the pipe would never report its end and the loop
  // below would not finish.
  writeEnd.reset();
  // posix_spawn returns the error number itself, so rc is used here and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));

  RunOutcome r;
  const auto started = std::chrono::steady_clock::now();
  bool sentKill = false;
  auto maybeKill = [&] {
    if (sentKill || !killAt) return;
    // One read can carry several steps at once, so the test is >=: with 2 lines wanted and 3
    // arriving together, the kill still goes out. The run may therefore be somewhat past the
    // moment when it dies.
    if (killAt->by == Progress::Start || Reached(r, killAt->by) >= killAt->count) {
      ::kill(pid, SIGKILL);
      sentKill = true;
    }
  };
  // A kill at the start goes out here, before any wait for progress.
  maybeKill();

  auto lastSign = std::chrono::steady_clock::now();
  for (bool open = true; open;) {
    pollfd p[2] = {{readEnd.get(), POLLIN, 0}, {watch.fd(), POLLIN, 0}};
    // The one-second limit wakes the loop even when nothing happens, so that the check for a hung
    // run gets its turn.
    if (::poll(p, 2, 1000) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    bool sign = false;
    if (p[1].revents & POLLIN) {
      watch.read(r);
      sign = true;
    }
    // A hang-up can come without data once the writers are gone. The read then returns 0, and that
    // ends the loop.
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char buffer[16 * 1024];
      ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
      } else {
        r.output.append(buffer, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) r.lines += buffer[i] == '\n';
        sign = true;
      }
    }
    maybeKill();
    auto now = std::chrono::steady_clock::now();
    if (sign) {
      lastSign = now;
    } else if (now - lastSign > kNoSignOfLife) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      std::string command;
      for (const std::string& a : args) command += " " + a;
      throw std::runtime_error("wrenpost-cli" + command + " hung: " + r.summary() +
                               "; it printed:\n" + r.outputTail());
    }
  }

  int status = 0;
  ::waitpid(pid, &status, 0);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.exitCode = -WTERMSIG(status);
    // Both conditions are needed: a run that ended by itself before the signal took effect keeps
    // its own exit code and does not count as killed.
    r.killed = sentKill && WTERMSIG(status) == SIGKILL;
  }

  // A file the run was sending may still be open on the other side of a connection.
  watch.read(r);
  // Skipped when settle is off or the folder is already quiet. This wait has its own start time,
  // so a long run does not use up its allowance.
  for (auto start = std::chrono::steady_clock::now(); folders.settle && !watch.quiet();) {
    pollfd p{watch.fd(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    watch.read(r);
    if (std::chrono::steady_clock::now() - start > kNoSignOfLife)
      throw std::runtime_error("a file in " + folders.work.string() + " stays open after the run");
  }
  return r;
}

}  // namespace lark::test
