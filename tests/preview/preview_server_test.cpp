// The preview server against real sockets on loopback: what it serves and with which
// type, the reload script in served pages only, the names it refuses, the reload events,
// and clients that misbehave or come in crowds.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "preview/content_types.h"
#include "preview/preview_server.h"
#include "preview/reload_script.h"
#include "tests/preview/raw_http.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BodyOf;
using test::Get;
using test::HeaderOf;
using test::StatusOf;

constexpr char kScriptStart[] = "<script>(function(){var s=new EventSource(\"/__larkpage/events\")";

class PreviewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site = dir / "site";
    fs::create_directories(site / "sub");
    fs::create_directories(site / "pics");
    WriteFileAtomically(site / "index.html", "<html><body><p>Home</p></BODY></html>");
    WriteFileAtomically(site / "sub" / "index.html", "<p>no body tag</p>");
    WriteFileAtomically(site / "style.css", "body{color:#222}</body>");
    WriteFileAtomically(site / "rss.xml", "<rss/>");
    WriteFileAtomically(site / "pics" / "cat.PNG", "\x89PNG....");
    WriteFileAtomically(site / "photo.jpg", "jpeg");
    WriteFileAtomically(site / "notes.data", "bytes");
    WriteFileAtomically(site / "page two.html", "<body>two</body>");
    // Outside the site, and links that lead there or stay inside.
    WriteFileAtomically(dir / "secret.txt", "SECRET-OUTSIDE");
    fs::create_directory_symlink(dir.path(), site / "link-out");
    fs::create_symlink(dir / "secret.txt", site / "file-link.txt");
    fs::create_symlink(site / "rss.xml", site / "feed.xml");
  }
  test::TempDir dir;
  fs::path site;
};

TEST_F(PreviewServerTest, ServesEachFileWithItsTypeAndTheScriptOnlyInPages) {
  PreviewServer server(site);
  struct Case {
    const char* target;
    const char* type;
    const char* body;  // as sent; a page's with the script where it belongs
  };
  const std::string script = std::string(kScriptStart);
  const Case cases[] = {
      {"/", "text/html", "<html><body><p>Home</p>\x01</BODY></html>"},
      {"/index.html", "text/html", "<html><body><p>Home</p>\x01</BODY></html>"},
      {"/sub/", "text/html", "<p>no body tag</p>\x01"},
      {"/page%20two.html", "text/html", "<body>two\x01</body>"},
      {"/style.css", "text/css; charset=utf-8", "body{color:#222}</body>"},
      {"/rss.xml", "application/xml", "<rss/>"},
      {"/feed.xml", "application/xml", "<rss/>"},
      {"/pics/cat.PNG", "image/png", "\x89PNG...."},
      {"/photo.jpg?v=2", "image/jpeg", "jpeg"},
      {"/notes.data", "application/octet-stream", "bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string answer = Get(server.port(), c.target);
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.type);
    EXPECT_EQ(HeaderOf(answer, "Cache-Control"), "no-store");
    std::string expected = c.body;
    if (const auto at = expected.find('\x01'); at != std::string::npos) {
      const std::string body = BodyOf(answer);
      ASSERT_NE(body.find(kScriptStart), std::string::npos) << body;
      // The script sits where the marker is, and nothing else changed.
      const std::size_t scriptAt = body.find(kScriptStart);
      const std::size_t scriptEnd = body.find("</script>", scriptAt) + 9;
      EXPECT_EQ(scriptAt, at);
      EXPECT_EQ(body.substr(0, scriptAt) + body.substr(scriptEnd), expected.erase(at, 1));
    } else {
      EXPECT_EQ(BodyOf(answer), expected);
    }
  }
  // The files on disk never hold the script.
  for (const auto& entry : fs::recursive_directory_iterator(site)) {
    if (entry.is_regular_file()) EXPECT_EQ(ReadWholeFile(entry.path()).find("EventSource"), std::string::npos);
  }
}

TEST_F(PreviewServerTest, RefusesEveryNameOutsideTheFolder) {
  PreviewServer server(site);
  const char* targets[] = {
      "/../secret.txt",        "/%2e%2e/secret.txt",       "/%2E%2E%2Fsecret.txt", "/sub/../../secret.txt",
      "/..%2fsecret.txt",      "/%252e%252e/secret.txt",  "/link-out/secret.txt", "/file-link.txt",
      "/..\\secret.txt",       "/sub/%2e%2e/%2e%2e/secret.txt", "../secret.txt",   "/link-out/",
      "/%00/../secret.txt",    "/missing.html",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    const std::string answer = Get(server.port(), target);
    EXPECT_NE(StatusOf(answer), 200);
    EXPECT_EQ(answer.find("SECRET-OUTSIDE"), std::string::npos);
  }
  // A request for the site itself still works afterwards.
  EXPECT_EQ(StatusOf(Get(server.port(), "/rss.xml")), 200);
}

TEST_F(PreviewServerTest, ListensOnLoopbackAloneUnlessToldOtherwise) {
  {
    PreviewServer server(site);
    EXPECT_EQ(server.address(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
    EXPECT_EQ(StatusOf(Get(server.port(), "/", "127.0.0.1")), 200);
    // 127.0.0.2 reaches this machine too, but not a socket bound to 127.0.0.1 alone.
    EXPECT_FALSE(test::RawConnection(server.port(), "127.0.0.2").connected());
  }
  PreviewServerOptions everywhere;
  everywhere.bind = "0.0.0.0";
  PreviewServer server(site, everywhere);
  EXPECT_EQ(StatusOf(Get(server.port(), "/", "127.0.0.2")), 200);
  // A port already taken is an error that says so.
  PreviewServerOptions same;
  same.port = server.port();
  EXPECT_THROW(PreviewServer(site, same), std::exception);
}

// Reads an event stream until `what` has come.
bool Await(test::RawConnection& c, const std::string& what) {
  return c.readUntil(what).find(what) != std::string::npos;
}

TEST_F(PreviewServerTest, EveryOpenPageHearsEachReload) {
  PreviewServerOptions options;
  options.maxListeners = 2;
  PreviewServer server(site, options);
  test::RawConnection a(server.port()), b(server.port());
  for (auto* c : {&a, &b}) {
    c->send(std::string("GET ") + kReloadEventsPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(Await(*c, ": connected"));
  }
  EXPECT_EQ(server.listeners(), 2u);
  // A third page is told to wait rather than take a thread the pages need.
  EXPECT_EQ(StatusOf(Get(server.port(), kReloadEventsPath)), 503);

  server.reload();
  EXPECT_TRUE(Await(a, "event: reload\ndata: .\n\n"));
  EXPECT_TRUE(Await(b, "event: reload\ndata: .\n\n"));
  // A page to go to: every open page follows it.
  server.reload("~preview/entry.html");
  EXPECT_TRUE(Await(a, "event: reload\ndata: /~preview/entry.html\n\n"));
  EXPECT_EQ(server.reloads(), 2u);
  EXPECT_EQ(HeaderOf(a.readFor(0), "Content-Type"), "text/event-stream");
  // Stopping ends the streams instead of waiting for the pages to go.
  server.stop();
  a.readUntil();
  b.readUntil();
  EXPECT_EQ(server.listeners(), 0u);
}

TEST_F(PreviewServerTest, SurvivesMalformedSlowAndCrowdedClients) {
  PreviewServer server(site);
  // A client that sends half a request and waits, and one that sends nothing.
  test::RawConnection slow(server.port()), silent(server.port());
  slow.send("GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: ");
  const char* malformed[] = {
      "GARBAGE\r\n\r\n",
      "GET\r\n\r\n",
      "GET / HTTP/9.9\r\n\r\n",
      "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",  // a TLS hello on the plain port
      "POST /index.html HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\nxx",
  };
  // All at once: each may hold its connection until the server's read timeout.
  std::vector<std::unique_ptr<test::RawConnection>> bad;
  for (const char* bytes : malformed) {
    bad.push_back(std::make_unique<test::RawConnection>(server.port()));
    bad.back()->send(bytes);
  }
  // A header far past any browser's.
  bad.push_back(std::make_unique<test::RawConnection>(server.port()));
  bad.back()->send("GET / HTTP/1.1\r\nX-Long: " + std::string(200 * 1024, 'a') + "\r\n\r\n");
  for (auto& c : bad) EXPECT_NE(StatusOf(c->readUntil()), 200);
  // Two hundred connections open at once, each with its request sent as soon as it is
  // connected (so that no client thread starved of the processor leaves its connection
  // silent past the server's read timeout), then every answer read: all served whole.
  std::vector<std::unique_ptr<test::RawConnection>> crowd;
  for (int i = 0; i < 200; ++i) {
    crowd.push_back(std::make_unique<test::RawConnection>(server.port()));
    crowd.back()->send("GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }
  std::atomic<int> whole{0};
  for (auto& c : crowd) {
    const std::string answer = c->readUntil();
    if (StatusOf(answer) == 200 && BodyOf(answer).find("<p>Home</p>") != std::string::npos) ++whole;
  }
  EXPECT_EQ(whole.load(), 200);
  EXPECT_EQ(StatusOf(Get(server.port(), "/")), 200);
}

TEST(ReloadScript, GoesBeforeTheLastBodyEndInAnyCase) {
  struct Case {
    const char* page;
    std::size_t at;
  };
  const Case cases[] = {
      {"<body>a</body>", 7},
      {"<BODY>a</BoDy >", 7},
      {"<p></body>x</body>", 11},
      {"no tags", 7},
      {"", 0},
  };
  for (const Case& c : cases) {
    const std::string out = WithReloadScript(c.page);
    EXPECT_EQ(out.find(kScriptStart), c.at) << c.page;
  }
}

}  // namespace
}  // namespace lark
