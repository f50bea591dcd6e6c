// Starts tests/publish/ftp_server.py (pyftpdlib under Debian's /usr/bin/python3) on a
// free loopback port and stops it again when the object goes. Header-only so that the
// benchmark can use it without the test support library.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_server_process.h"

namespace lark::test {

struct FtpServerOptions {
  std::string user{};  // empty: anonymous only
  std::string password{};
  bool refuseDelete = false;
  int dropAfter = -1;  // drop the connection during the upload after this many
  int dropTimes = 1;   // ... and during as many uploads in a row as this
  int dropEvery = 0;   // drop it during the upload after every this many, again and again
  std::vector<std::string> without{};  // commands the server answers as unknown
  std::vector<std::string> refuseStore{};  // file names whose STOR is answered 550
  int replyDelayMs = 0;  // every reply held back this long
  int maxConnections = 0;  // more log-ons at once are refused
  // FTP with explicit TLS only, with this certificate and key (PEM files).
  std::string tlsCertificate{};
  std::string tlsKey{};
  // Uploads whose name begins with this keep only their first half, answered 226.
  std::string cutStore{};
  int cutTimes = 1;
  bool renameToFreeNamesOnly = false;  // RNTO onto an existing file is refused, as IIS does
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
    if (!options.tlsCertificate.empty())
      args.insert(args.end(), {"--tls", options.tlsCertificate, options.tlsKey});
    if (options.renameToFreeNamesOnly) args.push_back("--rename-to-free-names");
    if (!options.cutStore.empty())
      args.insert(args.end(), {"--cut-store", options.cutStore, "--cut-times",
                               std::to_string(options.cutTimes)});
    for (const std::string& command : options.without) args.insert(args.end(), {"--without", command});
    for (const std::string& name : options.refuseStore) args.insert(args.end(), {"--refuse-store", name});
    if (options.maxConnections > 0)
      args.insert(args.end(), {"--max-connections", std::to_string(options.maxConnections)});
    if (options.replyDelayMs > 0)
      args.insert(args.end(), {"--reply-delay-ms", std::to_string(options.replyDelayMs)});
    process_ = std::make_unique<LoopbackServerProcess>(
        std::move(args), "the FTP server (python3-pyftpdlib)", true);
  }
  ~FtpTestServer() { stop(); }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  int port() const { return process_->port(); }
  void stop() { process_->stop(); }

 private:
  std::unique_ptr<LoopbackServerProcess> process_;
};

}  // namespace lark::test
