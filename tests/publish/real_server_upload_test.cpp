// Uploads against the servers that hosts run (vsftpd, proftpd, pure-ftpd, OpenSSH on
// 127.0.0.1): a transfer cut off in the middle leaves the published file whole, the
// next upload replaces it whole, and the unfinished upload's leftover is removed; and
// the words of a failed log-on.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "publish/ftp_client.h"
#include "publish/remote_site.h"
#include "tests/publish/publish_fixture.h"
#include "tests/publish/real_ftp_servers.h"
#include "tests/publish/secure_servers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

enum class Server { Vsftpd, Proftpd, PureFtpd, Sftp };

struct UploadCase {
  const char* name;
  Server server;
  bool tls;
};

// A server of a case, with the settings that reach it.
class LiveServer {
 public:
  LiveServer(const UploadCase& c, const TempDir& dir) {
    if (c.server == Server::Sftp) {
      const fs::path home = dir / "user-home";
      homeEnv_ = std::make_unique<ScopedEnv>("HOME", home.string());
      MakeSshKey(home / ".ssh" / "id_ed25519");
      logonFolder_ = dir / "sftp-home";
      fs::create_directories(logonFolder_);
      sshd_ = std::make_unique<SshdTestServer>(
          dir / "sshd", std::vector<fs::path>{home / ".ssh" / "id_ed25519.pub"}, logonFolder_);
      std::ofstream(home / ".ssh" / "known_hosts") << sshd_->knownHostsLine();
      settings.security = ConnectionSecurity::Sftp;
      settings.user = LocalUser();
      settings.port = std::to_string(sshd_->port());
    } else {
      const FtpServerKind kind = c.server == Server::Vsftpd    ? FtpServerKind::Vsftpd
                                 : c.server == Server::Proftpd ? FtpServerKind::Proftpd
                                                               : FtpServerKind::PureFtpd;
      TestCertificate cert;
      if (c.tls) {
        cert = MakeCertificate(dir / "tls", "server", true);
        settings.security = ConnectionSecurity::ExplicitTls;
        settings.trustedCertificates = cert.certificate.string();
      }
      ftp_ = std::make_unique<RealFtpServer>(kind, dir / "ftpd", cert.certificate, cert.key);
      logonFolder_ = ftp_->logonFolder();
      settings.user = ftp_->user();
      settings.password = ftp_->password();
      settings.port = std::to_string(ftp_->port());
    }
    settings.host = "127.0.0.1";
    settings.passive = true;
  }
  const fs::path& logonFolder() const { return logonFolder_; }

  RemoteSettings settings;

 private:
  std::unique_ptr<ScopedEnv> homeEnv_;
  std::unique_ptr<SshdTestServer> sshd_;
  std::unique_ptr<RealFtpServer> ftp_;
  fs::path logonFolder_;
};

class RealServerUpload : public ::testing::TestWithParam<UploadCase> {};

TEST_P(RealServerUpload, UploadCutOffInTheMiddleLeavesThePublishedFileWhole) {
  TempDir dir;
  LiveServer server(GetParam(), dir);
  const std::string published = "<html>the page as visitors see it</html>";
  const fs::path onServer = server.logonFolder() / "page.html";
  WriteFileBytes(onServer, published);
  // Large enough that the transfer is still under way when the cut comes.
  const fs::path big = dir / "page.html";
  WriteFileBytes(big, std::string(48 << 20, 'n'));

  std::unique_ptr<RemoteSite> site = OpenRemoteSite(server.settings);
  ASSERT_TRUE(site->logon()) << ::testing::PrintToString(site->fullResult());
  const std::string folder = site->currentDirectory();
  ASSERT_FALSE(folder.empty());

  // The cut comes once the server holds some of the new bytes, wherever it keeps them,
  // or (FTP) once it has opened the file for them: on a busy machine a loopback
  // transfer can be over before a watcher looks.
  std::atomic<bool> cancel{false}, done{false};
  site->setCancelFlag(&cancel);
  site->setStatusHandler([&](bool response, const std::string& text) {
    if (response && text.rfind("150", 0) == 0) cancel = true;
  });
  const fs::path temporary = server.logonFolder() / UploadTemporaryName("page.html");
  std::thread watcher([&] {
    while (!done.load()) {
      std::error_code ec;
      if ((fs::exists(temporary, ec) && fs::file_size(temporary, ec) > 0) ||
          fs::file_size(onServer, ec) != published.size()) {
        cancel = true;
        return;
      }
      std::this_thread::yield();
    }
  });
  const bool stored = site->storeFile(RemotePath(folder, "page.html"), big);
  done = true;
  watcher.join();
  ASSERT_TRUE(cancel.load()) << "the upload ended before it could be cut off";
  EXPECT_FALSE(stored);
  EXPECT_EQ(ReadFileBytes(onServer), published);

  // The next run: a new session, the leftover gone, the file replaced whole.
  site->setStatusHandler(nullptr);
  site->logout();
  cancel = false;
  ASSERT_TRUE(site->logon()) << ::testing::PrintToString(site->fullResult());
  // A server may not have made the file yet when the cut came right after its 150.
  const int left = fs::exists(temporary) ? 1 : 0;
  EXPECT_EQ(RemoveLeftoverUploads(*site, folder, nullptr), left);
  EXPECT_FALSE(fs::exists(temporary));
  const std::string edited = "<html>the page, edited</html>";
  WriteFileBytes(big, edited);
  EXPECT_TRUE(site->storeFile(RemotePath(folder, "page.html"), big))
      << ::testing::PrintToString(site->fullResult());
  EXPECT_EQ(ReadFileBytes(onServer), edited);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(server.logonFolder()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"page.html"});
  site->logout();
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServerUpload,
                         ::testing::Values(UploadCase{"Vsftpd", Server::Vsftpd, false},
                                           UploadCase{"ProftpdTls", Server::Proftpd, true},
                                           UploadCase{"PureFtpd", Server::PureFtpd, false},
                                           UploadCase{"Sftp", Server::Sftp, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port on which nothing listens: bound, then let go.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

class FailedLogonWords : public PublishFixture {};

TEST_F(FailedLogonWords, RefusedConnectionAndWrongPasswordSayWhyAndEndWithASummary) {
  newPage("index.html", "home");
  RealFtpServer proftpd(FtpServerKind::Proftpd, dir_ / "ftpd");
  struct Case {
    const char* name;
    int security;
    int port;
    std::string password;
    std::string why;  // a red line holds it
  };
  const int closed = ClosedPort();
  const std::string refused = "The connection to 127.0.0.1 port " + std::to_string(closed) +
                              " was refused: no server listens there.";
  const Case cases[] = {
      {"closed port", 0, closed, proftpd.password(), refused},
      {"closed port over SFTP", 2, closed, proftpd.password(), refused},
      {"wrong password", 0, proftpd.port(), "not-the-password", "530 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlogOptionsRec& o = blog().options();
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(c.port);
    o.FtpUserid = proftpd.user();
    o.FtpPassword = c.password;
    o.ConnectionSecurity = c.security;
    o.ShowFtpConversation = 0;
    PublishSummary s = publish();
    EXPECT_FALSE(s.walked);
    const std::vector<std::string> red = log.texts(LogColor::Red);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(red.front(), "Logon failed");
    bool said = false;
    for (const std::string& line : red) said = said || line.find(c.why) != std::string::npos;
    EXPECT_TRUE(said) << ::testing::PrintToString(red);
    EXPECT_FALSE(log.contains("FTP Data IP/Port")) << ::testing::PrintToString(red);
    EXPECT_EQ(red.back(), "Upload failed: the log-on to 127.0.0.1 port " + std::to_string(c.port) +
                              " failed. Nothing was sent or deleted.");
    EXPECT_EQ(progress.summaries.back(),
              "Publishing failed: the log-on to 127.0.0.1 port " + std::to_string(c.port) + " failed.");
    EXPECT_EQ(rows()["index.html"].existing, 0);
  }
}

}  // namespace
}  // namespace lark::test
