// "SSH with rsync": what rsync's output confirms, which values may go to rsync and ssh,
// and runs against OpenSSH's sshd on 127.0.0.1 with rsync from Debian on both ends:
// rsync missing on either end, an unknown host key, and the rows of what arrived.
// The publish cycle itself is in real_server_test.cpp with the other protocols.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <string>

#include "publish/rsync_publish.h"
#include "store/crc32.h"
#include "store/output_folder.h"
#include "tests/publish/secure_servers.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

extern char** environ;

namespace lark {
namespace {

namespace fs = std::filesystem;

TEST(RsyncOutput, OnlyFileLinesConfirmAFile) {
  using Kind = RsyncItem::Kind;
  const struct {
    const char* line;
    Kind kind;
    const char* name;
  } cases[] = {
      {"<f+++++++++ index.html", Kind::Sent, "index.html"},
      {">f..T...... 2026_03.html", Kind::Sent, "2026_03.html"},
      {"<f.st...... a name with spaces.html", Kind::Sent, "a name with spaces.html"},
      {"*deleting   old.html", Kind::Deleted, "old.html"},
      {"cd+++++++++ folder/", Kind::Other, ""},
      {"<L+++++++++ link -> there", Kind::Other, ""},
      {"created 2 directories for site/deep", Kind::Other, ""},
      {"<f+++++++++", Kind::Other, ""},
      {"", Kind::Other, ""},
  };
  for (const auto& c : cases) {
    const RsyncItem item = ParseRsyncLine(c.line);
    EXPECT_EQ(item.kind, c.kind) << c.line;
    if (c.kind != Kind::Other) {
      EXPECT_EQ(item.name, c.name) << c.line;
    }
  }
}

TEST(RsyncTarget, ValuesThatWouldReadAsOptionsOrSplitAreRefused) {
  const RsyncTarget good{"www.example.com", "22", "ann", "www", "/home/ann/.ssh/known_hosts",
                         "/home/ann/.ssh/id_ed25519"};
  EXPECT_FALSE(RsyncTargetRefusal(good)) << *RsyncTargetRefusal(good);
  const struct {
    const char* what;
    std::function<void(RsyncTarget&)> change;
    bool refused;
  } cases[] = {
      {"an IPv6 address", [](RsyncTarget& t) { t.host = "::1"; }, false},
      {"a host that reads as an ssh option", [](RsyncTarget& t) { t.host = "-oProxyCommand=x"; }, true},
      {"a host with a space", [](RsyncTarget& t) { t.host = "a b"; }, true},
      {"a host with a slash", [](RsyncTarget& t) { t.host = "a/b"; }, true},
      {"an empty host", [](RsyncTarget& t) { t.host.clear(); }, true},
      {"a port that is not a number", [](RsyncTarget& t) { t.port = "22 -v"; }, true},
      {"a user that reads as an option", [](RsyncTarget& t) { t.user = "-lroot"; }, true},
      {"a user with an at sign", [](RsyncTarget& t) { t.user = "ann@other"; }, true},
      {"a user with a quote", [](RsyncTarget& t) { t.user = "an\"n"; }, true},
      {"a key path with a space", [](RsyncTarget& t) { t.privateKey = "/home/a b/key"; }, true},
      {"a known_hosts path with a quote", [](RsyncTarget& t) { t.knownHosts = "/home/a'b"; }, true},
      {"a target folder with a space and a dash", [](RsyncTarget& t) { t.folder = "-my site"; }, false},
  };
  for (const auto& c : cases) {
    RsyncTarget target = good;
    c.change(target);
    EXPECT_EQ(RsyncTargetRefusal(target).has_value(), c.refused) << c.what;
  }
}

TEST(RsyncTarget, PathsComeAfterTheEndOfOptionsAndNothingDeletesTheTree) {
  const RsyncTarget target{"::1", "2222", "ann", "-rf", "/k/known_hosts", ""};
  for (bool deleting : {false, true}) {
    const std::vector<std::string> args = RsyncArguments(target, "/tmp/list", "/out", deleting);
    const auto end = std::find(args.begin(), args.end(), "--");
    ASSERT_NE(end, args.end());
    EXPECT_EQ(std::vector<std::string>(end + 1, args.end()),
              (std::vector<std::string>{"/out/", "ann@[::1]:-rf/"}));
    EXPECT_NE(std::find(args.begin(), end, "--protect-args"), end);
    for (auto it = args.begin(); it != end; ++it) {
      EXPECT_FALSE(it->starts_with("--delete") && *it != "--delete-missing-args") << *it;
      EXPECT_EQ(it->find("ann"), std::string::npos) << "the user goes with the host: " << *it;
    }
    EXPECT_EQ(std::find(args.begin(), end, "--delete-missing-args") != end, deleting);
    EXPECT_EQ(std::find(args.begin(), end, "--delay-updates") != end, !deleting);
  }
}

// A blog whose pages are files in the output folder, and an sshd whose sessions begin
// in the log-on folder and find programs on a PATH the test chooses.
class RsyncSite {
 public:
  // `orphans`: pages published to the server that the blog no longer makes.
  explicit RsyncSite(const std::vector<std::string>& pages, bool knownHost = true,
                     std::size_t padding = 0, const std::vector<std::string>& orphans = {}) {
    home_ = dir_ / "user-home";
    test::MakeSshKey(home_ / ".ssh" / "id_ed25519");
    logon_ = dir_ / "server" / "home";
    fs::create_directories(logon_);
    setServerPath("/usr/bin:/bin");
    sshd_ = std::make_unique<test::SshdTestServer>(
        dir_ / "sshd", std::vector<fs::path>{home_ / ".ssh" / "id_ed25519.pub"}, fs::path(), session_);
    if (knownHost) std::ofstream(home_ / ".ssh" / "known_hosts") << sshd_->knownHostsLine();
    test::BlogBuilder b(dir_ / "site.zdb", dir_.path());
    for (const std::string& name : pages) {
      const std::string text = "<p>" + name + "</p>" + std::string(padding, 'x');
      const int32_t crc = CalculateCRC32String(text);
      b.page(name, 0, crc, crc);
      test::WriteFileBytes(OutputFolder(dir_.path(), dir_ / "site.zdb") / name, text);
    }
    for (const std::string& name : orphans) {
      const std::string text = "<p>" + name + "</p>";
      const int32_t crc = CalculateCRC32String(text);
      b.page(name, crc, 0, crc);
      test::WriteFileBytes(target() / name, text);
    }
    b.options([&](BlogOptionsRec& o) {
      o.FtpSite = "127.0.0.1";
      o.FtpPort = std::to_string(sshd_->port());
      o.FtpUserid = test::LocalUser();
      o.FtpTargetDirectory = "www";
      o.ConnectionSecurity = 3;
    });
    blog_ = b.build().string();
  }
  // The server's PATH (without /usr/bin it has no rsync), and a relay that runs every
  // command of a shell session.
  void setServerPath(const std::string& path, const std::string& wrapper = "") {
    session_ = test::WriteSessionCommand(dir_ / "session.sh", logon_, path, wrapper);
  }
  test::CliResult run(std::vector<std::string> args) {
    args.insert(args.begin() + 1, blog_);
    return test::RunCliIn(dir_.path(), args);
  }
  fs::path target() const { return logon_ / "www"; }
  fs::path output() const { return OutputFolder(dir_.path(), blog_); }
  const test::TempDir& dir() const { return dir_; }
  const std::string& blog() const { return blog_; }
  fs::path knownHosts() const { return home_ / ".ssh" / "known_hosts"; }
  const test::SshdTestServer& sshd() const { return *sshd_; }
  int existing(const std::string& key) const {
    SQLite::Database db(blog_);
    SQLite::Statement q(db, "SELECT PageCRCExisting FROM tblPages WHERE PageKey = ?");
    q.bind(1, key);
    return q.executeStep() ? q.getColumn(0).getInt() : -1;
  }

 private:
  test::TempDir dir_;
  fs::path home_, logon_, session_;
  test::ScopedEnv homeEnv_{"HOME", (dir_ / "user-home").string()};
  std::unique_ptr<test::SshdTestServer> sshd_;
  std::string blog_;
};

TEST(RsyncPublish, RsyncMissingOnTheServerIsSaidAndSendsNothing) {
  RsyncSite site({"index.html", "about.html"});
  site.setServerPath("/nonexistent");
  const test::CliResult missing = site.run({"publish"});
  EXPECT_NE(missing.out.find("rsync is not installed on the server 127.0.0.1."), std::string::npos)
      << missing.out;
  EXPECT_NE(missing.out.find("Published 0 files, deleted 0, 2 errors"), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(site.target() / "index.html"));
  EXPECT_EQ(site.existing("index.html"), 0);

  // Installed there since: the rows still say unpublished, so everything goes.
  site.setServerPath("/usr/bin:/bin");
  const test::CliResult sent = site.run({"publish"});
  EXPECT_NE(sent.out.find("Published 2 files, deleted 0, 0 errors"), std::string::npos) << sent.out;
  EXPECT_EQ(test::ReadFileBytes(site.target() / "about.html"), "<p>about.html</p>");
  EXPECT_NE(site.existing("about.html"), 0);
}

// Nothing of a failed batch of uploads is in place: the live pages still link to the
// files the plan would delete, so those stay until the uploads arrive. The server fails
// the first rsync session it gets (the uploads) and serves every later one.
TEST(RsyncPublish, DeletionsWaitForUploadsThatArrived) {
  RsyncSite site({"index.html"}, true, 0, {"gone.html"});
  const fs::path once = site.dir() / "fail-once.sh";
  test::WriteFileBytes(once, "#!/bin/sh\nif [ ! -e '" + (site.dir() / "failed").string() +
                                 "' ]; then : > '" + (site.dir() / "failed").string() +
                                 "'; exit 12; fi\nexec \"$@\"\n");
  site.setServerPath("/usr/bin:/bin", "/bin/sh " + once.string());
  // The one deletion is all that was published: the cap's question is answered Yes.
  const test::CliResult failed = site.run({"publish", "--allow-deletes", "1"});
  EXPECT_NE(failed.out.find("rsync ended with exit code"), std::string::npos) << failed.out;
  EXPECT_TRUE(fs::exists(site.target() / "gone.html")) << failed.out;
  EXPECT_NE(site.existing("gone.html"), 0);
  EXPECT_EQ(site.existing("index.html"), 0);

  const test::CliResult sent = site.run({"publish", "--allow-deletes", "1"});
  EXPECT_NE(sent.out.find("Published 1 file, deleted 1, 0 errors"), std::string::npos) << sent.out;
  EXPECT_FALSE(fs::exists(site.target() / "gone.html"));
  EXPECT_EQ(site.existing("gone.html"), -1);
  EXPECT_EQ(test::ReadFileBytes(site.target() / "index.html"), "<p>index.html</p>");
}

TEST(RsyncPublish, RsyncMissingHereIsSaid) {
  RsyncSite site({"index.html"});
  test::TempDir nothing;
  test::ScopedEnv path("PATH", nothing.path().string());
  const test::CliResult missing = site.run({"publish"});
  EXPECT_NE(missing.out.find("rsync is not installed on this computer."), std::string::npos) << missing.out;
  EXPECT_FALSE(fs::exists(site.target() / "index.html"));
  EXPECT_EQ(site.existing("index.html"), 0);
}

TEST(RsyncPublish, AnUnknownHostKeyIsAskedAboutAsForSftp) {
  RsyncSite site({"index.html"}, false);
  const std::string fingerprint = test::SshFingerprint(site.sshd().hostPublicKey());
  const test::CliResult refused = site.run({"publish"});
  EXPECT_NE(refused.out.find(fingerprint), std::string::npos) << refused.out;
  EXPECT_FALSE(fs::exists(site.target() / "index.html"));
  EXPECT_EQ(site.existing("index.html"), 0);

  const test::CliResult accepted = site.run({"publish", "--accept-host-key", fingerprint});
  EXPECT_NE(accepted.out.find("Published 1 file, deleted 0, 0 errors"), std::string::npos) << accepted.out;
  EXPECT_EQ(test::ReadFileBytes(site.target() / "index.html"), "<p>index.html</p>");
  EXPECT_EQ(test::ReadWhole(site.knownHosts()), site.sshd().knownHostsLine());
}

TEST(RsyncPublish, AChangedHostKeyIsRefusedBySsh) {
  RsyncSite site({"index.html"});
  std::string line = site.sshd().knownHostsLine();
  // Another ed25519 key under the server's name.
  test::TempDir other;
  const fs::path otherKey = test::MakeSshKey(other / "k");
  std::istringstream pub(test::ReadWhole(fs::path(otherKey.string() + ".pub")));
  std::string type, key;
  pub >> type >> key;
  std::ofstream(site.knownHosts()) << line.substr(0, line.find(' ')) << " " << type << " " << key << "\n";
  const test::CliResult refused = site.run({"publish"});
  EXPECT_NE(refused.out.find("is not the one known_hosts holds for it"), std::string::npos) << refused.out;
  EXPECT_FALSE(fs::exists(site.target() / "index.html"));
  EXPECT_EQ(site.existing("index.html"), 0);
}

// The server holds an older site; a publish is killed while rsync is in the middle of
// sending the new one (the server side holds the transfer there until the kill).
// Every live file is still the old one, whole, and no row says published; the next
// publish brings the server level with the output folder, rsync's holding folder gone.
TEST(RsyncPublish, AKillInTheMiddleLeavesTheLiveFilesAsTheyWere) {
  std::vector<std::string> pages;
  for (int i = 0; i < 40; ++i) pages.push_back("page" + std::to_string(i) + ".html");
  constexpr std::size_t kPadding = 50000;
  RsyncSite site(pages, true, kPadding);
  fs::create_directories(site.target());
  for (const std::string& page : pages) test::WriteFileBytes(site.target() / page, "old " + page);
  const fs::path held = site.dir() / "held";
  const fs::path relay = fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "holding_relay.py";
  site.setServerPath("/usr/bin:/bin", "/usr/bin/python3 " + relay.string() + " " +
                                          std::to_string(pages.size() * kPadding / 2) + " " + held.string());

  const std::string cli = std::string(LARK_BIN_DIR) + "/wrenpost-cli-full";
  std::vector<std::string> args{cli, "--home", site.dir().path().string(), "publish", site.blog()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, (site.dir() / "publish.out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, cli.c_str(), &files, &attr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  // Until the server holds the transfer, or the run ends without reaching it.
  int status = 0;
  bool ended = false;
  while (!fs::exists(held) && !(ended = ::waitpid(pid, &status, WNOHANG) == pid))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(-pid, SIGKILL);
  if (!ended) ::waitpid(pid, &status, 0);
  ASSERT_FALSE(ended) << test::ReadWhole(site.dir() / "publish.out");

  for (const std::string& page : pages) {
    EXPECT_EQ(test::ReadFileBytes(site.target() / page), "old " + page);
    EXPECT_EQ(site.existing(page), 0) << page;
  }

  site.setServerPath("/usr/bin:/bin");
  const test::CliResult again = site.run({"publish"});
  EXPECT_NE(again.out.find("Published 40 files, deleted 0, 0 errors"), std::string::npos) << again.out;
  EXPECT_EQ(test::ChangedPaths(test::SnapshotTree(site.output()), test::SnapshotTree(site.target())),
            std::vector<std::string>());
}

}  // namespace
}  // namespace lark
