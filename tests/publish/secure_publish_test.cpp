// Publishing over FTP with TLS (pyftpdlib's TLS handler) and over SFTP (OpenSSH's
// sshd), both on 127.0.0.1, with certificates and keys the tests make; and "Check
// Server" against FTP and SFTP.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "publish/check_server.h"
#include "publish/remote_site.h"
#include "tests/publish/publish_fixture.h"
#include "tests/publish/secure_servers.h"
#include "tests/support/scoped_env.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Runs whole publishes and server checks against FTP and SSH servers started on this machine, then
// compares what came out: the files under the server's folder, the rows of the page table, the log
// lines by colour and the questions asked. The base fixture owns the server's folder and points
// the blog at a port; the fixtures for TLS and SFTP add a certificate or SSH keys and a serve()
// that starts the server first, since the port is read from it. Trust is left to the test: until a
// trusted certificate or a known_hosts line is added, the server is a stranger. The last tests
// feed listings and keys straight to the parsing functions.
class SecurePublishTest : public PublishFixture {
 protected:
  // Tests put old files into this folder before they start a server, so it has to exist from the
  // beginning. serverRoot_ already has its value here, because member initialisers run before the
  // constructor body.
  SecurePublishTest() { fs::create_directories(serverRoot_); }

  // Call it once the server runs, as the port comes from there. The number in security goes into
  // the option as it stands, so a test can also store one that no protocol uses. The conversation
  // is switched on because saidStarting() searches for it.
  void pointAt(int port, int security) {
    BlogOptionsRec& o = blog().options();
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(port);
    o.FtpPassiveMode = 1;
    o.ShowFtpConversation = 1;
    o.ConnectionSecurity = security;
  }
  bool onServer(const std::string& name) const { return fs::exists(serverRoot_ / name); }
  std::string serverFile(const std::string& name) const { return ReadFileBytes(serverRoot_ / name); }
  // Only the start of a line counts: "USER" matches "  FTP = USER bob" but not a line that
  // mentions USER further on. A false result says something only if the run logs its conversation,
  // which pointAt() asks for.
  bool saidStarting(const std::string& prefix) const {
    for (const std::string& t : log.texts(LogColor::Blue))
      if (t.rfind("  FTP = " + prefix, 0) == 0) return true;
    return false;
  }
  bool redContains(const std::string& fragment) const {
    for (const std::string& t : log.texts(LogColor::Red))
      if (t.find(fragment) != std::string::npos) return true;
    return false;
  }

  fs::path serverRoot_ = dir_ / "server";
};

// ---- FTP with explicit TLS ----

class FtpsPublishTest : public SecurePublishTest {
 protected:
  // The certificate is made first because the server is given the paths of its files.
  // TrustedCertificateFile is left unset, so a test that wants the log-on to succeed must set it
  // after this call, when cert_ is filled.
  void serve() {
    cert_ = MakeCertificate(dir_ / "tls", "server");
    server_ = std::make_unique<FtpTestServer>(
        FtpServerScript(), serverRoot_,
        FtpServerOptions{.user = "bob", .password = "tls-s3cret",
                         .tlsCertificate = cert_.certificate.string(), .tlsKey = cert_.key.string()});
    pointAt(server_->port(), 1);
    blog().options().FtpUserid = "bob";
    blog().options().FtpPassword = "tls-s3cret";
  }
  TestCertificate cert_;
  std::unique_ptr<FtpTestServer> server_;
};

// The new page and the changed one make up the 2 files sent, and the orphan is the 1 deleted. Its
// file is put on the server beforehand, so that its absence afterwards proves a real deletion.
TEST_F(FtpsPublishTest, TrustedCertificateFileUploadsAndDeletesOverTls) {
  newPage("index.html", "<html>secure home</html>");
  changedPage("feed.xml", "<rss>two</rss>");
  orphan("gone.html", 77);
  WriteFileBytes(serverRoot_ / "gone.html", "old");
  serve();
  blog().options().TrustedCertificateFile = cert_.certificate.string();

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0) << log.contains("Logon failed");
  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(s.deleted, 1);
  EXPECT_EQ(serverFile("index.html"), "<html>secure home</html>");
  EXPECT_EQ(serverFile("feed.xml"), "<rss>two</rss>");
  EXPECT_FALSE(onServer("gone.html"));
  EXPECT_EQ(rows()["index.html"], published("<html>secure home</html>"));
  // A finished deletion takes the row out of the page table as well as the file off the server.
  EXPECT_EQ(rows().count("gone.html"), 0u);
  const std::vector<std::string> plain = log.texts(LogColor::Plain);
  ASSERT_GE(plain.size(), 2u);
  EXPECT_EQ(plain[0], "Publishing using FTP with TLS (explicit)");
  EXPECT_EQ(plain[1], "Logging on to 127.0.0.1 port " + std::to_string(server_->port()) +
                          " as user bob");
  EXPECT_EQ(plain.back(), "Upload complete.");
  // TLS before the log-on, and the data connections protected.
  EXPECT_TRUE(saidStarting("AUTH TLS"));
  EXPECT_TRUE(saidStarting("PROT P"));
  // The conversation shows the command with asterisks for the password. The next check searches
  // the log for the real one, so it may not slip out in another line either.
  EXPECT_TRUE(saidStarting("PASS ********"));
  EXPECT_FALSE(log.contains("tls-s3cret"));
}

TEST_F(FtpsPublishTest, UntrustedCertificateStopsWithTheReasonBeforeTheLogOn) {
  newPage("index.html", "home");
  serve();  // no trusted file: the self-signed certificate is in no store

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  EXPECT_TRUE(redContains("Logon failed"));
  EXPECT_TRUE(redContains("certificate")) << ::testing::PrintToString(log.texts());
  EXPECT_FALSE(saidStarting("USER")) << "nothing is said in the clear after a failed check";
  EXPECT_FALSE(onServer("index.html"));
  // A page that was not sent keeps 0 as its published checksum, so it still counts as unpublished
  // and a later run can send it.
  EXPECT_EQ(rows()["index.html"].existing, 0);
  EXPECT_FALSE(log.contains("tls-s3cret"));
}

// Filling in the option is not enough. The server presents cert_, while the trusted file holds a
// certificate made separately, so the log-on must fail just as it does with no file.
TEST_F(FtpsPublishTest, CertificateOfAnotherServerIsNotTrusted) {
  newPage("index.html", "home");
  serve();
  TestCertificate other = MakeCertificate(dir_ / "other", "other");
  blog().options().TrustedCertificateFile = other.certificate.string();

  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(redContains("certificate"));
  EXPECT_FALSE(onServer("index.html"));
}

// The server would accept this user and password over plain FTP, so a fallback would succeed and
// upload the page. AUTH TLS without a following USER shows that the client tried TLS and gave up
// before naming the user.
TEST_F(SecurePublishTest, TlsChosenForAServerWithoutTlsNeverFallsBackToPlainFtp) {
  newPage("index.html", "home");
  FtpTestServer plain(FtpServerScript(), serverRoot_, {.user = "bob", .password = "pw-plain"});
  pointAt(plain.port(), 1);
  blog().options().FtpUserid = "bob";
  blog().options().FtpPassword = "pw-plain";

  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(redContains("Logon failed"));
  EXPECT_TRUE(saidStarting("AUTH TLS"));
  EXPECT_FALSE(saidStarting("USER"));
  EXPECT_FALSE(onServer("index.html"));
}

// The plain server is running and the password is right, so treating 4 as plain FTP would publish
// the page. The empty blue log shows that the value is turned down before any command is sent.
TEST_F(SecurePublishTest, UnknownConnectionSecurityIsRefusedNotTakenForPlainFtp) {
  newPage("index.html", "home");
  FtpTestServer plain(FtpServerScript(), serverRoot_, {.user = "bob", .password = "pw-plain"});
  pointAt(plain.port(), 4);
  blog().options().FtpUserid = "bob";
  blog().options().FtpPassword = "pw-plain";

  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(redContains("The option \"Connection Security\" holds 4"));
  EXPECT_TRUE(log.texts(LogColor::Blue).empty()) << "nothing was sent";
  EXPECT_FALSE(onServer("index.html"));
}

// ---- SFTP ----

class SftpPublishTest : public SecurePublishTest {
 protected:
  SftpPublishTest() {
    fs::create_directories(home_ / ".ssh");
    clientKey_ = MakeSshKey(home_ / ".ssh" / "id_ed25519");
  }
  // With authorizeClient false the server gets an empty list of keys, so the client's key is
  // refused. The user is the local account, since sshd logs on accounts of the machine. Unlike the
  // FTP server, sshd is not handed serverRoot_, so the target directory is its absolute path; a
  // test that wants another target sets it after this call.
  void serve(bool authorizeClient = true) {
    std::vector<fs::path> keys;
    if (authorizeClient) keys.push_back(fs::path(clientKey_.string() + ".pub"));
    sshd_ = std::make_unique<SshdTestServer>(dir_ / "sshd", keys);
    pointAt(sshd_->port(), 2);
    blog().options().FtpUserid = LocalUser();
    blog().options().FtpTargetDirectory = serverRoot_.string();
  }
  // Needs serve() first, because the line comes from the running server. Appending keeps lines
  // that a test has already written.
  void knowServer() {
    std::ofstream(knownHosts(), std::ios::app) << sshd_->knownHostsLine();
  }
  fs::path knownHosts() const { return home_ / ".ssh" / "known_hosts"; }

  // Must stay above homeEnv_: members are initialised in the order of their declaration, and HOME
  // is set from this path. With HOME here, the tests use this folder's keys and known_hosts, not
  // those of whoever runs them.
  fs::path home_ = dir_ / "home";
  ScopedEnv homeEnv_{"HOME", home_.string()};
  fs::path clientKey_;
  std::unique_ptr<SshdTestServer> sshd_;
};

TEST_F(SftpPublishTest, UploadsAndDeletesWithAKnownHostKey) {
  newPage("index.html", "<html>over ssh</html>");
  newPage("a b.html", "space");
  changedPage("feed.xml", "<rss>two</rss>");
  orphan("gone.html", 5);
  // A checksum of 0 means the page was never published. The run still clears its row away and
  // counts it, which is why 2 deletions are expected although only gone.html is on the server.
  orphan("never.html", 0);
  serve();
  knowServer();
  WriteFileBytes(serverRoot_ / "gone.html", "old");

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0) << ::testing::PrintToString(log.texts(LogColor::Red));
  EXPECT_EQ(s.sent, 3);
  EXPECT_EQ(s.deleted, 2);
  // A known key is not asked about; the one question is the deletion cap's (one of two
  // published files is more than a quarter), answered Yes.
  ASSERT_EQ(prompt.questions.size(), 1u);
  // The question speaks of 1 file, not 2, because never.html was not published. The published ones
  // are feed.xml and gone.html, so 1 of 2 would go.
  EXPECT_EQ(prompt.questions[0].rfind("This run would delete 1 file from the server", 0), 0u)
      << prompt.questions[0];
  EXPECT_EQ(serverFile("index.html"), "<html>over ssh</html>");
  EXPECT_EQ(serverFile("a b.html"), "space");
  EXPECT_EQ(serverFile("feed.xml"), "<rss>two</rss>");
  EXPECT_FALSE(onServer("gone.html"));
  EXPECT_EQ(rows()["feed.xml"], published("<rss>two</rss>"));
  EXPECT_EQ(rows().count("gone.html"), 0u);
  const std::string target = serverRoot_.string();
  const std::string port = std::to_string(sshd_->port());
  std::vector<std::string> lines = log.texts(LogColor::Plain);
  ASSERT_GT(lines.size(), 3u);
  // The initial directory depends on the account that runs the test, so only its beginning is
  // checked. The line is then taken out, so that the others can be compared exactly and in order:
  // new pages, the changed page, then the deletions.
  EXPECT_EQ(lines[2].rfind("Initial directory is /", 0), 0u) << lines[2];
  lines.erase(lines.begin() + 2);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Publishing using SFTP",
                       "Logging on to 127.0.0.1 port " + port + " as user " + LocalUser(),
                       "Changing to Directory " + target,
                       "Current directory is now " + target,
                       "...Uploading a b.html",
                       "...Uploading index.html",
                       "...Uploading feed.xml",
                       "...Deleting gone.html",
                       "...Deleting never.html",
                       "Logging out.",
                       "Upload complete.",
                   }));
  EXPECT_TRUE(saidStarting("put " + target + "/index.html"));
}

TEST_F(SftpPublishTest, MissingTargetFolderIsCreated) {
  newPage("index.html", "home");
  serve();
  knowServer();
  // Has to follow serve(), which sets the target to serverRoot_ itself. The folder "site" does not
  // exist yet.
  blog().options().FtpTargetDirectory = (serverRoot_ / "site").string();

  EXPECT_EQ(publish().errors, 0);
  EXPECT_EQ(serverFile("site/index.html"), "home");
  EXPECT_EQ(countLines("Created Directory " + (serverRoot_ / "site").string()), 1);
}

TEST_F(SftpPublishTest, UnknownHostKeyIsAskedAboutWithItsFingerprint) {
  newPage("index.html", "home");
  serve();
  const std::string fingerprint = SshFingerprint(sshd_->hostPublicKey());
  // An empty fingerprint would be found in any text and make the searches below pass for nothing,
  // so its form is settled first.
  ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u);

  // Another host's line, without a final line break, stays as it is.
  const fs::path otherKey = MakeSshKey(dir_ / "otherhost" / "key");
  // A public key file holds the type, the key and a comment, separated by spaces. Two reads take
  // the first two and leave the comment out.
  std::istringstream pub(ReadWhole(fs::path(otherKey.string() + ".pub")));
  std::string type, key;
  pub >> type >> key;
  const std::string otherLine = "other.example " + type + " " + key;
  std::ofstream(knownHosts()) << otherLine;

  // Refused: nothing sent, known_hosts untouched.
  prompt.no();
  EXPECT_FALSE(publish().walked);
  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_NE(prompt.questions[0].find(fingerprint), std::string::npos) << prompt.questions[0];
  EXPECT_NE(prompt.questions[0].find("ssh-ed25519"), std::string::npos);
  EXPECT_TRUE(redContains("Logon failed"));
  EXPECT_TRUE(redContains(fingerprint));
  EXPECT_FALSE(onServer("index.html"));
  EXPECT_EQ(ReadWhole(knownHosts()), otherLine);

  // Accepted: the run goes on and the key is remembered, so the next run asks nothing.
  prompt.yes();
  EXPECT_EQ(publish().sent, 1);
  // The list of questions grows over the runs: one from the refused run and one from the accepted
  // run. It must still be 2 after the third, which finds the key in known_hosts.
  EXPECT_EQ(prompt.questions.size(), 2u);
  EXPECT_EQ(serverFile("index.html"), "home");
  // The earlier line had no line break at its end, so one has to be added before the new key.
  // Without it both hosts would run together into one line and neither entry would be usable.
  EXPECT_EQ(ReadWhole(knownHosts()), otherLine + "\n" + sshd_->knownHostsLine());

  EXPECT_TRUE(publish().walked);
  EXPECT_EQ(prompt.questions.size(), 2u);
}

// Several connections over SFTP: the first logs on (and the key is accepted) before the
// others are opened, so an unknown key is asked about once, and every file goes once.
TEST_F(SftpPublishTest, SimultaneousUploadsAskAboutAnUnknownKeyOnceAndSendEveryFileOnce) {
  for (int i = 0; i < 12; ++i) newPage("p" + std::to_string(i) + ".html", "page " + std::to_string(i));
  serve();
  blog().options().SimultaneousUploads = 3;
  prompt.yes();
  PublishSummary s = publish();
  EXPECT_EQ(s.errors, 0) << ::testing::PrintToString(log.texts(LogColor::Red));
  EXPECT_EQ(s.sent, 12);
  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_NE(prompt.questions[0].find("SHA256:"), std::string::npos) << prompt.questions[0];
  // Shows that the third connection was really opened. A run that sent everything over one
  // connection would pass the other checks too.
  EXPECT_TRUE(log.contains("(connection 3 of 3)")) << log.joined();
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i) + ".html";
    EXPECT_EQ(serverFile(name), "page " + std::to_string(i));
    EXPECT_EQ(rows()[name], published("page " + std::to_string(i)));
  }
}

TEST_F(SftpPublishTest, MismatchedHostKeyIsRefusedWithoutAQuestion) {
  newPage("index.html", "home");
  serve();
  // known_hosts holds another key for this server.
  fs::path other = MakeSshKey(dir_ / "impostor" / "key");
  std::istringstream pub(ReadWhole(fs::path(other.string() + ".pub")));
  std::string type, key;
  pub >> type >> key;
  const std::string line = "[127.0.0.1]:" + std::to_string(sshd_->port()) + " " + type + " " + key + "\n";
  std::ofstream(knownHosts()) << line;
  // Any question would now be answered Yes and the upload would go ahead, so the test fails if the
  // mismatch is ever put to the user.
  prompt.setDefault(Answer::Yes);

  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_TRUE(redContains("is not the one known_hosts holds"));
  EXPECT_FALSE(onServer("index.html"));
  EXPECT_EQ(ReadWhole(knownHosts()), line);
}

TEST_F(SftpPublishTest, WrongPasswordAndWrongKeyFailTheLogOn) {
  newPage("index.html", "home");
  serve(/*authorizeClient=*/false);  // the client's key is not authorized
  // The host key has to be known, so that the failure comes from the log-on of the user and not
  // from the check of the server.
  knowServer();
  blog().options().FtpPassword = "wrong-ssh-pw";

  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(redContains("Logon failed"));
  EXPECT_FALSE(onServer("index.html"));
  EXPECT_FALSE(log.contains("wrong-ssh-pw"));

  // No key at all, only the password.
  fs::remove(clientKey_);
  fs::remove(fs::path(clientKey_.string() + ".pub"));
  EXPECT_FALSE(publish().walked);
  EXPECT_TRUE(redContains("Logon failed"));
  EXPECT_FALSE(log.contains("wrong-ssh-pw"));
}

// ---- Check Server ----

struct CheckCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from case to case.
  const char* name;
  // The 10 is a mark for this test only and never reaches the blog's options: it stores 0 there
  // and starts the server without MLSD.
  int security;  // 0 FTP with MLSD, 10 FTP without MLSD (LIST), 2 SFTP
};

// Built on the SFTP fixture so that one test body can serve both protocols; the FTP cases simply
// do not start sshd. The parameter comes in through WithParamInterface because the fixture already
// derives from the test class of GoogleTest.
class CheckServerTest : public SftpPublishTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  ServerCheckReport check(ServerRepair repair) {
    // Each check starts with an empty log, so that what is found there belongs to this run. The
    // questions are not cleared and add up over the checks.
    log.lines.clear();
    JobContext job{log, status, prompt, clock};
    return CheckServer(blog(), job, repair);
  }
};

// Three published pages give one match, one missing file and one of another size. The new page and
// the orphan are the 2 waiting for a publish; leaving.html still has its row, so it is not taken
// for foreign. The folder is not reported at all, which leaves stranger.txt as the only foreign
// file.
TEST_P(CheckServerTest, ReportsMissingDifferingAndForeignFilesAndRepairs) {
  publishedPage("same.html", "same text");
  publishedPage("missing.html", "not there");
  publishedPage("resized.html", "twelve bytes");
  newPage("waiting.html", "not yet sent");
  orphan("leaving.html", 9);
  WriteFileBytes(serverRoot_ / "same.html", "same text");
  WriteFileBytes(serverRoot_ / "resized.html", "short");
  WriteFileBytes(serverRoot_ / "leaving.html", "ours still");
  WriteFileBytes(serverRoot_ / "stranger.txt", "someone else's");
  fs::create_directories(serverRoot_ / "folder");

  std::unique_ptr<FtpTestServer> ftp;
  if (GetParam().security == 2) {
    serve();
    knowServer();
  } else {
    FtpServerOptions o{.user = "bob", .password = "chk-pw"};
    if (GetParam().security == 10) o.without = {"MLSD"};
    ftp = std::make_unique<FtpTestServer>(FtpServerScript(), serverRoot_, o);
    pointAt(ftp->port(), 0);
    blog().options().FtpUserid = "bob";
    blog().options().FtpPassword = "chk-pw";
  }

  ServerCheckReport r = check(ServerRepair::Never);
  ASSERT_TRUE(r.listed) << ::testing::PrintToString(log.texts(LogColor::Red));
  EXPECT_EQ(r.compared, 3);
  EXPECT_EQ(r.waiting, 2);
  EXPECT_EQ(r.missing, std::vector<std::string>{"missing.html"});
  EXPECT_EQ(r.differing, std::vector<std::string>{"resized.html"});
  EXPECT_EQ(r.foreign, std::vector<std::string>{"stranger.txt"});
  EXPECT_TRUE(redContains("...Other size on the server: resized.html (5 bytes there, 12 bytes here)"));
  EXPECT_TRUE(log.contains("...Not made by this blog (left alone): stranger.txt (14 bytes)"));
  EXPECT_TRUE(redContains("Server check complete: 3 published file(s) compared, 1 missing, 1 of another size, 1 not made by this blog."));
  EXPECT_FALSE(log.contains("chk-pw"));
  // Nothing was changed: not on the server, not in the page table.
  EXPECT_TRUE(onServer("stranger.txt"));
  EXPECT_EQ(rows()["missing.html"], published("not there"));

  // Asked and refused: still nothing changed. Then repaired.
  prompt.no();
  EXPECT_EQ(check(ServerRepair::Ask).repaired, 0);
  EXPECT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(rows()["missing.html"], published("not there"));
  // The repair works on the page table, not on the server: both pages get 0 as their published
  // checksum, so a later publish can send them again. The foreign file and the one waiting for
  // deletion stay where they are.
  r = check(ServerRepair::Always);
  EXPECT_EQ(r.repaired, 2);
  EXPECT_EQ(rows()["missing.html"].existing, 0);
  EXPECT_EQ(rows()["resized.html"].existing, 0);
  EXPECT_EQ(rows()["same.html"], published("same text"));
  EXPECT_TRUE(onServer("stranger.txt"));
  EXPECT_TRUE(onServer("leaving.html"));
}

INSTANTIATE_TEST_SUITE_P(Protocols, CheckServerTest,
                         ::testing::Values(CheckCase{"FtpMlsd", 0}, CheckCase{"FtpList", 10},
                                           CheckCase{"Sftp", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecurePublishTest, CheckServerOverTlsAndAMissingTargetFolder) {
  publishedPage("index.html", "home");
  WriteFileBytes(serverRoot_ / "index.html", "home");
  TestCertificate cert = MakeCertificate(dir_ / "tls", "server");
  FtpTestServer server(FtpServerScript(), serverRoot_,
                       {.user = "bob", .password = "pw", .tlsCertificate = cert.certificate.string(),
                        .tlsKey = cert.key.string()});
  pointAt(server.port(), 1);
  blog().options().FtpUserid = "bob";
  blog().options().FtpPassword = "pw";
  blog().options().TrustedCertificateFile = cert.certificate.string();
  JobContext job{log, status, prompt, clock};

  ServerCheckReport r = CheckServer(blog(), job, ServerRepair::Ask);
  EXPECT_TRUE(r.listed);
  EXPECT_EQ(r.compared, 1);
  // With no differences there is nothing to repair, so even Ask puts no question.
  EXPECT_FALSE(r.differences());
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_TRUE(saidStarting("MLSD"));

  // A check creates nothing: a target that is not there is reported.
  blog().options().FtpTargetDirectory = "nowhere";
  // Drops the lines of the first check. The second runs with Always, to show that even a check
  // allowed to repair does not create the folder.
  log.lines.clear();
  EXPECT_FALSE(CheckServer(blog(), job, ServerRepair::Always).listed);
  EXPECT_TRUE(redContains("Directory nowhere does not exist."));
  EXPECT_FALSE(onServer("nowhere"));
}

// ---- pieces ----

TEST(RemoteListing, ParsesMlsdAndUnixListings) {
  // The entries for the folder itself and its parent are passed over, as is the one without a
  // name, so 6 lines give 3 entries. The name is everything after the first space, which keeps the
  // space in "a b.html" and the semicolon in "empty;name.txt". Type and Size are recognised in
  // either case.
  const std::vector<RemoteEntry> mlsd = ParseMlsd(
      "type=cdir;perm=el; .\r\ntype=pdir; ..\r\ntype=file;size=12;modify=20270101; a b.html\r\n"
      "Type=dir;modify=1; pics\r\ntype=file;Size=0; empty;name.txt\r\n"
      "type=file;size=3; \r\n");  // no name: passed over
  ASSERT_EQ(mlsd.size(), 3u);
  EXPECT_EQ(mlsd[0].name, "a b.html");
  EXPECT_EQ(mlsd[0].size, 12u);
  EXPECT_TRUE(mlsd[1].directory);
  EXPECT_EQ(mlsd[2].name, "empty;name.txt");
  EXPECT_EQ(mlsd[2].size, 0u);

  // The total line and "." are passed over, so 6 lines give 4 entries. The columns vary in width
  // and the date may end in a year instead of a time, yet the two spaces inside a name must
  // survive, so the name cannot be rebuilt from split words.
  const std::vector<RemoteEntry> unix = ParseUnixListing(
      "total 12\n"
      "drwxr-xr-x    2 root     root         4096 Jan  1 22:44 .\n"
      "-rw-r--r--    1 root     root            3 Jan  1 22:44 a.txt\n"
      "-rw-r--r--    1 u g 1048576 Dec 31  2026 two  spaces.html\n"
      "drwxr-xr-x    2 root     root         4096 Jan  1 22:44 pics\n"
      "lrwxrwxrwx    1 root     root            5 Jan  1 22:44 link -> a.txt\n");
  ASSERT_EQ(unix.size(), 4u);
  EXPECT_EQ(unix[0].name, "a.txt");
  EXPECT_EQ(unix[0].size, 3u);
  EXPECT_EQ(unix[1].name, "two  spaces.html");
  EXPECT_EQ(unix[1].size, 1048576u);
  EXPECT_TRUE(unix[2].directory);
  EXPECT_EQ(unix[3].name, "link");
  // The 5 in the listing is the length of the link's own text, "a.txt", not the size of the file
  // behind it, so a link is given no size.
  EXPECT_FALSE(unix[3].size.has_value());
}

TEST(RemoteSettingsDefaults, SftpUsesPort22) {
  EXPECT_EQ(DefaultPort(ConnectionSecurity::Sftp), "22");
  // Explicit TLS begins as an ordinary FTP connection and switches with AUTH TLS, so it shares the
  // FTP port.
  EXPECT_EQ(DefaultPort(ConnectionSecurity::ExplicitTls), "21");
  // OpenSSH's form: no padding.
  EXPECT_EQ(HostKeyFingerprint("abc"), "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
}

}  // namespace
}  // namespace lark::test
