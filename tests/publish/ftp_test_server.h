// Starts tests/publish/ftp_server.py (pyftpdlib under Debian's /usr/bin/python3) on a
// free loopback port and stops it again when the object goes. Header-only so that the
// benchmark can use it without the test support library.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lark::test {

struct FtpServerOptions {
  std::string user{};  // empty: anonymous only
  std::string password{};
  bool refuseDelete = false;
  int dropAfter = -1;  // drop the connection during the upload after this many
  int dropTimes = 1;   // ... and during as many uploads in a row as this
  int dropEvery = 0;   // drop it during the upload after every this many, again and again
  std::vector<std::string> without{};  // commands the server answers as unknown
};

class FtpTestServer {
 public:
  FtpTestServer(const std::filesystem::path& script, const std::filesystem::path& root,
                const FtpServerOptions& options = {}) {
    std::vector<std::string> args = {"/usr/bin/python3", script.string(), root.string()};
    if (!options.user.empty()) {
      args.insert(args.end(), {"--user", options.user, "--password", options.password});
    }
    if (options.refuseDelete) args.push_back("--refuse-delete");
    if (options.dropAfter >= 0) {
      args.insert(args.end(), {"--drop-after", std::to_string(options.dropAfter),
                               "--drop-times", std::to_string(options.dropTimes)});
    }
    if (options.dropEvery > 0) {
      args.insert(args.end(), {"--drop-every", std::to_string(options.dropEvery)});
    }
    for (const std::string& command : options.without) args.insert(args.end(), {"--without", command});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      throw std::runtime_error("cannot start /usr/bin/python3 for the FTP server");
    }
    std::string line;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0 &&
           ::read(fds[0], &c, 1) == 1)
      line += c;
    ::close(fds[0]);
    try {
      port_ = std::stoi(line);
    } catch (...) {
      stop();
      throw std::runtime_error("the FTP server did not start (is python3-pyftpdlib installed?)");
    }
  }
  ~FtpTestServer() { stop(); }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  int port() const { return port_; }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace lark::test
