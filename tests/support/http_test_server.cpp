/*
 * Runs the Python server script as a child process. The constructor returns once the script has
 * reported its port, so site() can be used at once.
 */
#include "tests/support/http_test_server.h"

namespace lark::test {

HttpTestServer::HttpTestServer(const std::filesystem::path& root, const std::vector<std::string>& flags) {
  std::vector<std::string> args = {"/usr/bin/python3", std::string(LARK_TEST_SOURCE_DIR) + "/tests/update/update_server.py",
                                   root.string()};
  args.insert(args.end(), flags.begin(), flags.end());
  // The false leaves the script's error output visible.
  process_ = std::make_unique<LoopbackServerProcess>(std::move(args), "the HTTP server", false);
  port_ = process_->port();
}

HttpTestServer::~HttpTestServer() = default;

void HttpTestServer::stop() { process_->stop(); }

}  // namespace lark::test
