#include "tests/support/http_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace lark::test {

HttpTestServer::HttpTestServer(const std::filesystem::path& root, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"/usr/bin/python3", std::string(LARK_TEST_SOURCE_DIR) + "/tests/update/update_server.py",
                                   root.string()};
  args.insert(args.end(), flags.begin(), flags.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start /usr/bin/python3 for the HTTP server");
  }
  // The server prints its port once it listens; a server that never does fails here.
  std::string line;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1) line += c;
  ::close(fds[0]);
  try {
    port_ = std::stoi(line);
  } catch (...) {
    stop();
    throw std::runtime_error("the HTTP server did not start");
  }
}

HttpTestServer::~HttpTestServer() { stop(); }

void HttpTestServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace lark::test
