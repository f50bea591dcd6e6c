// Starts tests/update/update_server.py (Debian's /usr/bin/python3) on a free loopback
// port and stops it again when the object goes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_server_process.h"

namespace lark::test {

class HttpTestServer {
 public:
  // `flags` are the script's (--status /NAME=CODE, --no-length /NAME, --slow /NAME).
  explicit HttpTestServer(const std::filesystem::path& root, const std::vector<std::string>& flags = {});
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string site() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Ends the server and waits for it; its port then refuses connections.
  void stop();

 private:
  std::unique_ptr<LoopbackServerProcess> process_;
  int port_ = 0;
};

}  // namespace lark::test
