// Publishing against the servers that hosts run: vsftpd, proftpd and pure-ftpd from
// Debian (plain FTP and explicit TLS) and OpenSSH's sshd, each on 127.0.0.1 with a
// log-on folder that is not the server's root. The cycle goes as a user goes through it,
// by the command line: generate, publish, edit an entry, publish, delete an entry,
// publish, check the server; after every publish the target folder on the server holds
// exactly what the output folder holds.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "store/option_defs.h"
#include "store/output_folder.h"
#include "templates/builtin_package.h"
#include "tests/publish/real_ftp_servers.h"
#include "tests/publish/secure_servers.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Rsync: "SSH with rsync" to the same sshd, whose sessions begin in the log-on folder.
enum class Protocol { Vsftpd, Proftpd, PureFtpd, Sftp, Rsync };
// Where the target folder option points, seen from the log-on folder: relative to it
// or absolute, to a folder that is there or one the run must make.
enum class Target { RelativeMissing, RelativeExisting, AbsoluteMissing, AbsoluteExisting };

struct ServerCase {
  const char* name;
  Protocol protocol;
  bool tls;
  Target target;
};

std::string CaseName(const ::testing::TestParamInfo<ServerCase>& info) { return info.param.name; }

// One server of a case and the blog that publishes to it.
class ServerSite {
 public:
  ServerSite(const ServerCase& c, const TempDir& dir) : case_(c), dir_(dir) {
    ensureTemplate();
    if (overSsh()) {
      userHome_ = dir / "user-home";
      homeEnv_ = std::make_unique<ScopedEnv>("HOME", userHome_.string());
      MakeSshKey(userHome_ / ".ssh" / "id_ed25519");
      logonFolder_ = dir / "sftp" / "top" / "home";
      fs::create_directories(logonFolder_);
      // rsync runs in a shell session, which sshd begins in the home; the host's log-on
      // folder is where both kinds of session begin.
      const fs::path session = c.protocol == Protocol::Rsync
                                   ? WriteSessionCommand(dir / "session.sh", logonFolder_, "/usr/bin:/bin")
                                   : fs::path();
      sshd_ = std::make_unique<SshdTestServer>(
          dir / "sshd", std::vector<fs::path>{userHome_ / ".ssh" / "id_ed25519.pub"},
          c.protocol == Protocol::Rsync ? fs::path() : logonFolder_, session);
      std::ofstream(userHome_ / ".ssh" / "known_hosts") << sshd_->knownHostsLine();
      port_ = sshd_->port();
    } else {
      if (c.tls) certificate_ = MakeCertificate(dir / "tls", "server", true);
      ftp_ = std::make_unique<RealFtpServer>(FtpKind(), dir / "ftpd", certificate_.certificate,
                                             certificate_.key);
      logonFolder_ = ftp_->logonFolder();
      port_ = ftp_->port();
    }
    const bool relative = c.target == Target::RelativeMissing || c.target == Target::RelativeExisting;
    // The absolute target that exists lies below the log-on folder, so that its path
    // begins with the log-on folder's.
    targetFolder_ = c.target == Target::RelativeMissing    ? logonFolder_ / "blog"
                    : c.target == Target::RelativeExisting ? logonFolder_ / "www" / "blog"
                    : c.target == Target::AbsoluteExisting ? logonFolder_ / "pub"
                                                           : logonFolder_.parent_path() / "abs-site";
    if (c.target == Target::RelativeExisting || c.target == Target::AbsoluteExisting) {
      if (ftp_)
        ftp_->makeFolder(targetFolder_);
      else
        fs::create_directories(targetFolder_);
    }
    targetOption_ = relative ? fs::relative(targetFolder_, logonFolder_).string() : serverPath(targetFolder_);
  }

  bool overSsh() const { return case_.protocol == Protocol::Sftp || case_.protocol == Protocol::Rsync; }

  FtpServerKind FtpKind() const {
    switch (case_.protocol) {
      case Protocol::Vsftpd: return FtpServerKind::Vsftpd;
      case Protocol::Proftpd: return FtpServerKind::Proftpd;
      default: return FtpServerKind::PureFtpd;
    }
  }
  std::string serverPath(const fs::path& local) const {
    return ftp_ ? ftp_->serverPath(local) : local.string();
  }

  void ensureTemplate() { ASSERT_TRUE(EnsureDefaultTemplateFile(dir_.path())); }

  // A blog of three entries, pointed at the server.
  std::string makeBlog() {
    BlogBuilder b(dir_ / "site.zdb", dir_.path());
    b.options([&](BlogOptionsRec& o) {
      o.BlogUrl = "http://example.com/blog/";
      o.PublishingLocation = 0;
      o.FtpSite = "127.0.0.1";
      o.FtpPort = std::to_string(port_);
      o.FtpPassiveMode = 1;
      o.FtpTargetDirectory = targetOption_;
      o.ShowFtpConversation = 1;
      if (overSsh()) {
        o.ConnectionSecurity = case_.protocol == Protocol::Rsync ? 3 : 2;
        o.FtpUserid = LocalUser();
      } else {
        o.ConnectionSecurity = case_.tls ? 1 : 0;
        // As a new blog has it: on this near network, several connections at once.
        o.SimultaneousUploads = kAutomaticSimultaneousUploads;
        o.FtpUserid = ftp_->user();
        o.FtpPassword = ftp_->password();
        if (case_.tls) o.TrustedCertificateFile = certificate_.certificate.string();
      }
    });
    b.entry(Entry("First").at(2026, 3, 1).text("<p>The first entry.</p>"));
    b.entry(Entry("Second").at(2026, 3, 5).text("<p>The second entry.</p>"));
    b.entry(Entry("Third").at(2026, 4, 2).text("<p>The third entry.</p>"));
    entryKeys_ = b.entryKeys();
    blog_ = b.build().string();
    return blog_;
  }

  CliResult run(const std::vector<std::string>& args) {
    std::vector<std::string> full = args;
    full.insert(full.begin() + 1, blog_);
    return RunCliIn(dir_.path(), full);
  }

  // What differs between the output folder and the target folder on the server.
  std::vector<std::string> differences() const {
    return ChangedPaths(SnapshotTree(OutputFolder(dir_.path(), blog_)), SnapshotTree(targetFolder_));
  }

  void editEntry(int index, const std::string& text) {
    SQLite::Database db(blog_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE tblBlog SET BlogText = ? WHERE BlogKey = ?");
    q.bind(1, text);
    q.bind(2, entryKeys_.at(static_cast<std::size_t>(index)));
    ASSERT_EQ(q.exec(), 1);
  }
  void deleteEntry(int index) {
    SQLite::Database db(blog_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "DELETE FROM tblBlog WHERE BlogKey = ?");
    q.bind(1, entryKeys_.at(static_cast<std::size_t>(index)));
    ASSERT_EQ(q.exec(), 1);
  }

  const fs::path& targetFolder() const { return targetFolder_; }
  const fs::path& logonFolder() const { return logonFolder_; }

 private:
  ServerCase case_;
  const TempDir& dir_;
  fs::path userHome_;
  std::unique_ptr<ScopedEnv> homeEnv_;
  std::unique_ptr<SshdTestServer> sshd_;
  std::unique_ptr<RealFtpServer> ftp_;
  TestCertificate certificate_;
  int port_ = 0;
  fs::path logonFolder_, targetFolder_;
  std::string targetOption_;
  std::string blog_;
  std::vector<int32_t> entryKeys_;
};

// Over plain FTP a rename costs one round trip: RNTO follows RNFR on the wire before
// RNFR's reply is in. The conversation shows each connection's commands and replies in
// the order they went ("  FTP = ..." for the first connection, "  FTP #2 = ..." ...).
bool EveryRenameWentTogether(const std::string& conversation) {
  std::istringstream lines(conversation);
  std::map<std::string, std::string> previous;  // by connection
  std::string line;
  int renames = 0;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find("FTP"), eq = line.find(" = ");
    if (start == std::string::npos || eq == std::string::npos || eq < start) continue;
    const std::string connection = line.substr(start, eq - start), said = line.substr(eq + 3);
    if (said.rfind("RNTO ", 0) == 0) {
      if (previous[connection].rfind("RNFR ", 0) != 0) return false;
      ++renames;
    }
    previous[connection] = said;
  }
  return renames > 0;
}

class RealServerCycle : public ::testing::TestWithParam<ServerCase> {};

TEST_P(RealServerCycle, EveryPublishLeavesTheServerEqualToTheOutputFolder) {
  TempDir dir;
  ServerSite site(GetParam(), dir);
  site.makeBlog();

  auto publishAndCompare = [&](const std::string& step) {
    CliResult generated = site.run({"generate"});
    ASSERT_EQ(generated.rc, 0) << step << "\n" << generated.out;
    CliResult published = site.run({"publish"});
    EXPECT_EQ(published.rc, 0) << step << "\n" << published.out;
    EXPECT_NE(published.out.find("Upload complete.\n"), std::string::npos) << step << "\n" << published.out;
    // The server reports the target as it was named: nothing to ask about.
    EXPECT_EQ(published.out.find("target directory may be wrong"), std::string::npos)
        << step << "\n" << published.out;
    EXPECT_EQ(site.differences(), std::vector<std::string>()) << step << "\n" << published.out;
    if (!site.overSsh() && !GetParam().tls)
      EXPECT_TRUE(EveryRenameWentTogether(published.out)) << step << "\n" << published.out;
  };

  publishAndCompare("first publish");
  if (HasFatalFailure()) return;
  if (!site.overSsh()) {
    const CliResult first = site.run({"mark-all-new"});
    ASSERT_EQ(first.rc, 0) << first.out;
    // Every file again, on as many connections as the site's files carry here.
    const CliResult all = site.run({"publish"});
    EXPECT_EQ(all.rc, 0) << all.out;
    const std::string automatic = "Simultaneous Uploads is automatic: ";
    const std::size_t at = all.out.find(automatic);
    ASSERT_NE(at, std::string::npos) << all.out;
    const int connections = std::stoi(all.out.substr(at + automatic.size()));
    EXPECT_GE(connections, 2) << all.out;
    const std::string last = "(connection " + std::to_string(connections) + " of " +
                             std::to_string(connections) + ")";
    EXPECT_NE(all.out.find(last), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("Upload complete.\n"), std::string::npos) << all.out;
    EXPECT_EQ(site.differences(), std::vector<std::string>()) << all.out;
  }
  // Nothing went anywhere but the target: the log-on folder holds only the way to it.
  for (const auto& entry : fs::directory_iterator(site.logonFolder()))
    EXPECT_TRUE(entry.is_directory()) << entry.path();

  site.editEntry(1, "<p>The second entry, edited after it was published.</p>");
  publishAndCompare("publish after an edit");
  site.deleteEntry(2);
  publishAndCompare("publish after a deletion");

  CliResult again = site.run({"publish"});
  EXPECT_NE(again.out.find("Published 0 files, deleted 0, 0 errors"), std::string::npos) << again.out;
  CliResult checked = site.run({"check-server"});
  EXPECT_EQ(checked.rc, 0) << checked.out;
  EXPECT_NE(checked.out.find(" 0 missing, 0 of another size, 0 not made by this blog."),
            std::string::npos)
      << checked.out;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RealServerCycle,
    ::testing::Values(
        ServerCase{"VsftpdRelativeMissing", Protocol::Vsftpd, false, Target::RelativeMissing},
        ServerCase{"VsftpdTlsAbsoluteExisting", Protocol::Vsftpd, true, Target::AbsoluteExisting},
        ServerCase{"VsftpdTlsRelativeExisting", Protocol::Vsftpd, true, Target::RelativeExisting},
        ServerCase{"ProftpdAbsoluteMissing", Protocol::Proftpd, false, Target::AbsoluteMissing},
        ServerCase{"ProftpdTlsRelativeMissing", Protocol::Proftpd, true, Target::RelativeMissing},
        ServerCase{"PureFtpdRelativeExisting", Protocol::PureFtpd, false, Target::RelativeExisting},
        ServerCase{"PureFtpdTlsAbsoluteMissing", Protocol::PureFtpd, true, Target::AbsoluteMissing},
        ServerCase{"SftpRelativeMissing", Protocol::Sftp, false, Target::RelativeMissing},
        ServerCase{"SftpAbsoluteExisting", Protocol::Sftp, false, Target::AbsoluteExisting},
        ServerCase{"RsyncRelativeMissing", Protocol::Rsync, false, Target::RelativeMissing},
        ServerCase{"RsyncAbsoluteMissing", Protocol::Rsync, false, Target::AbsoluteMissing}),
    CaseName);

}  // namespace
}  // namespace lark::test
