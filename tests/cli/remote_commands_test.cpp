// The command line against real servers: an unknown SSH host key is refused unless
// --accept-host-key names it, and check-server's report and exit status.
#include <gtest/gtest.h>

#include "store/crc32.h"
#include "store/output_folder.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/publish/secure_servers.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include <SQLiteCpp/Database.h>
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Pages with their files in the output folder; `published` ones count as on the server.
std::string Blog(const test::TempDir& home, const std::vector<std::pair<std::string, bool>>& pages,
                 const std::function<void(BlogOptionsRec&)>& options) {
  // The file name also decides the output folder, so the pages below are written to the place
  // OutputFolder gives for this same path.
  fs::path blog = home / "remote.zdb";
  test::BlogBuilder b(blog, home.path());
  for (const auto& [name, published] : pages) {
    std::string text = "<p>" + name + "</p>";
    int32_t crc = CalculateCRC32String(text);
    // The first CRC stands for what the server has. An unpublished page gets 0 there, which
    // differs from the other two and makes the page one to send; a published page has three equal
    // values.
    b.page(name, published ? crc : 0, crc, crc);
    // The file must hold exactly the text the CRC was taken from, or the record and the folder
    // would disagree.
    test::WriteFileBytes(OutputFolder(home.path(), blog) / name, text);
  }
  b.options(options);
  b.build();
  return blog.string();
}

// Reads the blog file directly, not through the program under test. SQLiteCpp opens it read-only
// by default, and it is closed on return. A page without a row gives -1, so it cannot pass for one
// marked as new, which has 0.
int Existing(const std::string& blog, const std::string& key) {
  SQLite::Database db(blog);
  SQLite::Statement q(db, "SELECT PageCRCExisting FROM tblPages WHERE PageKey = ?");
  q.bind(1, key);
  return q.executeStep() ? q.getColumn(0).getInt() : -1;
}

TEST(CliRemote, UnknownHostKeyIsTrustedOnlyWhenItsFingerprintIsGiven) {
  test::TempDir dir;
  const fs::path home = dir / "home";
  // Set before the key is made and the commands run, so that key and known_hosts lookups through
  // HOME land in the temporary folder and not in the user's own .ssh.
  test::ScopedEnv homeEnv("HOME", home.string());
  test::MakeSshKey(home / ".ssh" / "id_ed25519");
  const fs::path root = dir / "site";
  fs::create_directories(root);
  // The key pair has to exist by now, because the server is given its public half as the one
  // allowed to log in.
  test::SshdTestServer sshd(dir / "sshd", {home / ".ssh" / "id_ed25519.pub"});
  // Computed from the server's own key file, so it checks the printed fingerprint independently.
  const std::string fingerprint = test::SshFingerprint(sshd.hostPublicKey());
  std::string blog = Blog(dir, {{"index.html", false}}, [&](BlogOptionsRec& o) {
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(sshd.port());
    o.FtpUserid = test::LocalUser();
    o.FtpTargetDirectory = root.string();
    o.ConnectionSecurity = 2;
  });

  test::CliResult refused = test::RunCliIn(dir.path(), {"publish", blog});
  EXPECT_EQ(refused.rc, 1) << refused.out;
  EXPECT_NE(refused.out.find(fingerprint), std::string::npos) << refused.out;
  // The refusal has to print the complete option, ready to be used in the next call.
  EXPECT_NE(refused.out.find("--accept-host-key " + fingerprint), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "index.html"));

  test::CliResult other =
      test::RunCliIn(dir.path(), {"publish", blog, "--accept-host-key", "SHA256:notthisone"});
  EXPECT_EQ(other.rc, 1);
  EXPECT_FALSE(fs::exists(root / "index.html"));
  // A refused key must leave no trace. Had either attempt recorded it, a later publish would
  // accept the server without being asked.
  EXPECT_FALSE(fs::exists(home / ".ssh" / "known_hosts"));

  // An MD5 value is rejected as wrong usage with 2, whereas the SHA256 value that merely did not
  // match gave 1.
  EXPECT_EQ(test::RunCliIn(dir.path(), {"publish", blog, "--accept-host-key", "MD5:aa"}).rc, 2);

  test::CliResult accepted =
      test::RunCliIn(dir.path(), {"publish", blog, "--accept-host-key", fingerprint});
  EXPECT_EQ(accepted.rc, 0) << accepted.out;
  EXPECT_EQ(test::ReadFileBytes(root / "index.html"), "<p>index.html</p>");
  // Comparing the whole file, not searching in it, shows that exactly one line was recorded in
  // spite of the earlier attempts.
  EXPECT_EQ(test::ReadWhole(home / ".ssh" / "known_hosts"), sshd.knownHostsLine());
  // The mask keeps the group and others bits, so the result is none only when nobody but the owner
  // has access.
  EXPECT_EQ(fs::status(home / ".ssh" / "known_hosts").permissions() &
                (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);

  // Known now: check-server needs no flag, and the server matches.
  test::CliResult check = test::RunCliIn(dir.path(), {"check-server", blog});
  EXPECT_EQ(check.rc, 0) << check.out;
  EXPECT_NE(check.out.find("Server check complete: 1 published file(s) compared, 0 missing"),
            std::string::npos)
      << check.out;
}

TEST(CliRemote, CheckServerExitsOneOnDifferencesAndRepairMarksThemNew) {
  test::TempDir dir;
  const fs::path root = dir / "server";
  fs::create_directories(root);
  test::FtpTestServer server(
      fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", root);
  // Only here.html is put on the server, while the blog records both pages as published. That
  // makes lost.html the one missing file.
  test::WriteFileBytes(root / "here.html", "<p>here.html</p>");
  test::WriteFileBytes(root / "theirs.txt", "not ours");
  // A name that would drive the terminal if it were printed as the server sends it.
  test::WriteFileBytes(root / "evil\x1b[2J.txt", "x");
  std::string blog = Blog(dir, {{"here.html", true}, {"lost.html", true}}, [&](BlogOptionsRec& o) {
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(server.port());
    o.FtpPassiveMode = 1;
  });

  test::CliResult check = test::RunCliIn(dir.path(), {"check-server", blog});
  EXPECT_EQ(check.rc, 1) << check.out;
  EXPECT_NE(check.out.find("...Missing on the server: lost.html"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("...Not made by this blog (left alone): theirs.txt"), std::string::npos);
  EXPECT_NE(check.out.find("...Not made by this blog (left alone): evil?[2J.txt"), std::string::npos);
  EXPECT_EQ(check.out.find('\x1b'), std::string::npos);
  // Without --repair the command only reports, so the page must still count as published.
  EXPECT_NE(Existing(blog, "lost.html"), 0);

  test::CliResult repair = test::RunCliIn(dir.path(), {"check-server", blog, "--repair"});
  // Repairing does not turn the status into 0: the differences were found in this run, and the
  // server still lacks the file.
  EXPECT_EQ(repair.rc, 1);
  EXPECT_NE(repair.out.find("...Marked as new: lost.html"), std::string::npos) << repair.out;
  // With 0 recorded, the next publish sees a page the server has never had, although its content
  // did not change.
  EXPECT_EQ(Existing(blog, "lost.html"), 0);
  EXPECT_TRUE(fs::exists(root / "theirs.txt"));

  // The next publish sends it; then the server matches.
  EXPECT_EQ(test::RunCliIn(dir.path(), {"publish", blog}).rc, 0);
  EXPECT_EQ(test::ReadFileBytes(root / "lost.html"), "<p>lost.html</p>");
  // The test never takes the two foreign files away, so exit 0 also means that they do not count
  // as differences.
  EXPECT_EQ(test::RunCliIn(dir.path(), {"check-server", blog}).rc, 0);
}

}  // namespace
}  // namespace lark
