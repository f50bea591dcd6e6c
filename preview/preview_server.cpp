#include "preview/preview_server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>

#include "base/errors.h"
#include "base/file_io.h"
#include "preview/content_types.h"
#include "preview/reload_script.h"
#include "preview/served_path.h"

namespace lark {

namespace {

// A page's event stream says something at least this often, so that a browser tab
// that went away is noticed by the failed write and its thread set free.
constexpr auto kEventKeepAlive = std::chrono::seconds(10);
// Requests that wait for a thread queue here; an open page's events hold one each.
constexpr std::size_t kThreads = 48;

void NotFound(httplib::Response& res) {
  res.status = 404;
  res.set_content("Not found\n", "text/plain; charset=utf-8");
}

}  // namespace

PreviewServer::PreviewServer(std::filesystem::path root, PreviewServerOptions options)
    : root_(std::move(root)), options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
  httplib::Server& http = *http_;
  http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  // A client that sends a request slowly, or reads its answer slowly, is let go rather
  // than holding a thread.
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(5);
  http.set_payload_max_length(64 * 1024);
  // The library would also set SO_REUSEPORT, with which a second server (another copy
  // of the program, another blog) binds the same port without an error and the two
  // share its connections.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  http.Get(kReloadEventsPath, [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    if (listeners_.fetch_add(1) >= options_.maxListeners) {
      listeners_.fetch_sub(1);
      res.status = 503;
      res.set_content("Too many pages are listening\n", "text/plain; charset=utf-8");
      return;
    }
    std::uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      seen = generation_;
    }
    auto state = std::make_shared<std::pair<std::uint64_t, bool>>(seen, true);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, state](std::size_t, httplib::DataSink& sink) {
          std::string event;
          if (state->second) {
            // Said at once, so that the page (and a test) knows it is connected.
            state->second = false;
            event = "retry: 1000\n: connected\n\n";
          } else {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kEventKeepAlive, [&] { return stopping_ || generation_ != state->first; });
            if (stopping_) {
              lock.unlock();
              sink.done();
              return false;
            }
            if (generation_ != state->first) {
              state->first = generation_;
              event = "event: reload\ndata: " + target_ + "\n\n";
            } else {
              event = ": still here\n\n";
            }
          }
          return sink.write(event.data(), event.size());
        },
        [this](bool) { listeners_.fetch_sub(1); });
  });

  http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const auto file = ResolveServedFile(root_, req.path);
    if (!file) return NotFound(res);
    std::string body;
    try {
      body = ReadWholeFile(*file);
    } catch (const std::exception&) {
      return NotFound(res);
    }
    // The preview always shows what is on disk now.
    res.set_header("Cache-Control", "no-store");
    if (IsPage(*file)) body = WithReloadScript(std::move(body));
    res.set_content(std::move(body), std::string(ContentTypeFor(*file)));
  });

  if (options_.port == 0) {
    port_ = http.bind_to_any_port(options_.bind);
    if (port_ <= 0) throw LarkError("The preview server cannot listen on " + options_.bind + ".");
  } else {
    if (!http.bind_to_port(options_.bind, options_.port))
      throw LarkError("The preview server cannot listen on " + options_.bind + " port " +
                      std::to_string(options_.port) + " (it may be in use).");
    port_ = options_.port;
  }
  thread_ = std::thread([this] { serve(); });
  // Stopping a server that has not begun to listen would leave it listening; and a
  // caller may hand the address out at once.
  while (!http_->is_running() && !serveEnded_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PreviewServer::~PreviewServer() { stop(); }

void PreviewServer::serve() {
  http_->listen_after_bind();
  serveEnded_ = true;
}

std::string PreviewServer::address(const std::string& page) const {
  const bool v6 = options_.bind.find(':') != std::string::npos;
  const std::string host = options_.bind == "0.0.0.0" ? "127.0.0.1" : v6 ? "[" + options_.bind + "]" : options_.bind;
  return "http://" + host + ":" + std::to_string(port_) + "/" + page;
}

void PreviewServer::reload(const std::string& page) {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    target_ = page.empty() ? "." : "/" + page;
  }
  changed_.notify_all();
}

std::uint64_t PreviewServer::reloads() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void PreviewServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  changed_.notify_all();
  http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace lark
