/*
 * Runs the real updater on a folder and can kill it after a chosen number of file changes. The
 * constructor sets an inotify watch and then starts the process with its stderr on a pipe;
 * follow() reads both until the moment is reached, the archive is deleted, an error is printed or
 * stderr closes. Unless it killed the updater, follow() leaves it to end() or the destructor.
 */
#include "tests/faults/updater_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "update/update_names.h"

extern char** environ;

namespace lark::test {

namespace fs = std::filesystem;

namespace {

constexpr auto kNoSignOfLife = std::chrono::minutes(3);
// A rename counts once, by its arrival, and a written file by its closing, so the number of write
// calls does not shift the moments.
constexpr uint32_t kChanges = IN_CREATE | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_DELETE;

}  // namespace

std::string UpdaterMoment::describe() const {
  return "kill after " + std::to_string(count) + (by == By::Renames ? " renames" : " changes");
}

std::string UpdaterOutcome::summary() const {
  // Both flags are set when the event that reaches the count is the archive's deletion; the kill
  // is then what gets reported.
  std::string s = killed ? "was killed" : installed ? "installed" : "ended without installing";
  s += " after " + std::to_string(renames) + " renames and " + std::to_string(changes) + " changes";
  if (!errors.empty()) s += "; it said: " + errors;
  return s;
}

UpdaterProcess::UpdaterProcess(const fs::path& folder) : folder_(folder) {
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ < 0) throw std::runtime_error("inotify_init1 failed");
  // inotify does not look into subfolders, so "help" needs its own watch and has to exist already.
  for (const fs::path& f : {folder, folder / "help"})
    if (::inotify_add_watch(watch_, f.c_str(), kChanges) < 0) throw std::runtime_error("cannot watch " + f.string());

  // The built updater is started, not the "updater" in the folder, which is only random bytes to
  // be replaced.
  const std::string program = (fs::path(LARK_BIN_DIR) / kUpdaterProgramName).string();
  std::vector<std::string> argv = {program, kUpdateArchiveName, kUpdaterWord};
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  errors_ = fds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // The archive is passed by bare name, so the child has to start in the folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) environment.emplace_back(*e);
  environment.emplace_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> cenv;
  for (std::string& e : environment) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  // The parent's write end has to be closed too, or the pipe would never report the end of the
  // updater.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
}

UpdaterProcess::~UpdaterProcess() {
  end();
  if (errors_ >= 0) ::close(errors_);
  if (watch_ >= 0) ::close(watch_);
}

void UpdaterProcess::end() {
  // After a reaped run pid_ is -1, and kill(-1) would signal every process this user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

UpdaterOutcome UpdaterProcess::follow(std::optional<UpdaterMoment> killAt) {
  UpdaterOutcome r;
  auto lastSign = std::chrono::steady_clock::now();
  bool errorsOpen = true;
  // The count has to be at least 1: with 0 the loop below is skipped, no kill is sent, and the
  // waitpid after it waits for the updater to end by itself.
  auto reached = [&] {
    return killAt && (killAt->by == UpdaterMoment::By::Renames ? r.renames : r.changes) >= killAt->count;
  };
  // The watch belongs to the folder, not the process: with two updaters at once the changes of
  // both count, even those queued before this call.
  while (!reached() && !r.installed && r.errors.empty() && errorsOpen) {
    pollfd p[2] = {{watch_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (::poll(p, 2, 1000) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    bool sign = false;
    if (p[0].revents & POLLIN) {
      alignas(inotify_event) char buffer[16 * 1024];
      for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(at);
          at += sizeof(inotify_event) + e->len;
          // The kill goes out at the event that reaches the count, not after the batch.
          if (reached() || r.installed) continue;
          ++r.changes;
          if (e->mask & IN_MOVED_TO) ++r.renames;
          if ((e->mask & IN_DELETE) && e->len && std::strcmp(e->name, kUpdateArchiveName) == 0) r.installed = true;
          // Sent once, as later events are skipped: with a count of 5 and 8 events in the batch,
          // changes stays 5.
          if (reached()) ::kill(pid_, SIGKILL);
        }
      }
      sign = true;
    }
    if (p[1].revents & (POLLIN | POLLHUP)) {
      char buffer[4096];
      const ssize_t n = ::read(errors_, buffer, sizeof buffer);
      if (n <= 0) {
        errorsOpen = false;
      } else {
        // Sanitizer and Qt chatter is not an error of the update.
        const std::string text(buffer, static_cast<std::size_t>(n));
        if (text.find("updater: ") != std::string::npos) r.errors = text.substr(text.find("updater: "));
      }
      sign = true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (sign) {
      lastSign = now;
    } else if (now - lastSign > kNoSignOfLife) {
      end();
      throw std::runtime_error("the updater hung: " + r.summary());
    }
  }
  r.killed = reached();
  if (r.killed) {
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  return r;
}

}  // namespace lark::test
