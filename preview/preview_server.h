// The preview server: serves a generated site from its output folder over HTTP, on
// 127.0.0.1 unless told otherwise, and tells the pages open in a browser to reload
// when the site has been generated again. The HTTP conversation is cpp-httplib's; this
// file decides what may be served and how.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace lark {

struct PreviewServerOptions {
  // Another address only when asked for on purpose: the preview is for this machine.
  std::string bind = "127.0.0.1";
  // 0: any free port.
  int port = 0;
  // Each open page holds a connection and a thread for its events; past this number a
  // page is told to wait (503) instead of starving the pages' own requests.
  std::size_t maxListeners = 32;
};

class PreviewServer {
 public:
  // Binds and starts serving on a thread of its own. Throws LarkError when the address
  // or port cannot be taken.
  explicit PreviewServer(std::filesystem::path root, PreviewServerOptions options = {});
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:8000/", the site's home; `page` a path below the root.
  std::string address(const std::string& page = {}) const;
  const std::filesystem::path& root() const { return root_; }

  // Every open page reloads; with `page` (a path below the root, "~preview/a.html"),
  // every open page goes there instead.
  void reload(const std::string& page = {});
  // The pages listening now (a test waits for its page to be connected).
  std::size_t listeners() const { return listeners_.load(); }
  // How many times reload() was called.
  std::uint64_t reloads() const;

  // Ends the connections and the thread; also done by the destructor.
  void stop();

 private:
  void serve();

  std::filesystem::path root_;
  PreviewServerOptions options_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> serveEnded_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t generation_ = 0;
  std::string target_;  // the page of the last reload, "/" + path, or "." for in place
  bool stopping_ = false;
  std::atomic<std::size_t> listeners_{0};
};

}  // namespace lark
