// Publishing by FTP against a real pyftpdlib server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>

#include "publish/ftp_client.h"
#include "store/option_defs.h"
#include "tests/publish/publish_fixture.h"
#include "tests/support/raw_db.h"

namespace lark::test {
namespace {

namespace fs = std::filesystem;

// Publishes to a live FTP server whose root is a temporary folder, so a test can check what
// arrived as plain files as well as the page rows and the log. A test creates its pages, calls
// serve to start the server and aim the options at it, changes single options after that, and then
// publishes. The order matters, because serve sets the connection options again. Commands and
// replies are read from the blue log lines. Later fixtures add dropped connections, short files,
// several connections at once and a switch from folder to server.
class FtpPublishTest : public PublishFixture {
 protected:
  FtpPublishTest() { fs::create_directories(serverRoot_); }

  // Starts a server and points the blog's options at it, with the conversation shown.
  void serve(const FtpServerOptions& server = {}) {
    // Stops the old server before the new one is made. Without this the new one would be started
    // first and both would serve the same folder for a moment.
    server_.reset();
    server_ = std::make_unique<FtpTestServer>(FtpServerScript(), serverRoot_, server);
    BlogOptionsRec& o = blog().options();
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    // The port is read from the running server, so the options can only be filled in after it has
    // started. A second call therefore usually gives the blog another address.
    o.FtpPort = std::to_string(server_->port());
    o.FtpUserid = server.user;
    o.FtpPassword = server.password;
    o.FtpPassiveMode = 1;
    // said, saidStarting and commands read the blue lines, and those are written only with this
    // option on.
    o.ShowFtpConversation = 1;
  }
  std::string port() const { return std::to_string(server_->port()); }
  bool onServer(const std::string& name) const { return fs::exists(serverRoot_ / name); }
  std::string serverFile(const std::string& name) const {
    return ReadFileBytes(serverRoot_ / name);
  }
  std::vector<std::string> plainLines() const { return log.texts(LogColor::Plain); }
  // Matches a whole line of the first connection. Lines of further connections carry a tag such as
  // "#2" before the equals sign, so this does not see them; commands does.
  bool said(const std::string& conversationLine) const {
    for (const std::string& t : log.texts(LogColor::Blue))
      if (t == "  FTP = " + conversationLine) return true;
    return false;
  }
  // For replies and commands whose end varies, such as an address or the server's own wording.
  bool saidStarting(const std::string& prefix) const {
    for (const std::string& t : log.texts(LogColor::Blue))
      if (t.rfind("  FTP = " + prefix, 0) == 0) return true;
    return false;
  }

  fs::path serverRoot_ = dir_ / "server";
  // Declared after serverRoot_, so it is destroyed first and the server is gone before the path it
  // serves.
  std::unique_ptr<FtpTestServer> server_;
};

// The length 20 keeps the three zero bytes. CR and LF also appear alone, in pairs and in reverse
// order, so a transfer that converted line ends would change the bytes.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\r\n\n\r", 20);

// The parameter is true for passive mode and false for active.
class FtpModeTest : public FtpPublishTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FtpModeTest, SendsNewAndChangedFilesWhole) {
  const bool passive = GetParam();
  newPage("index.html", "<html>home</html>");
  newPage("a b.html", "<p>space in the name</p>");
  newPage("pic.png", kPicture);
  changedPage("feed.xml", "<rss>two</rss>");
  publishedPage("old.html", "<p>published long ago</p>");
  serve({.user = "bob", .password = "s3cret"});
  // Comes after serve, which always switches passive mode on.
  blog().options().FtpPassiveMode = passive ? 1 : 0;

  PublishSummary s = publish();

  // Three new pages and a changed one; old.html is already published and must not even appear on
  // the server.
  EXPECT_EQ(s.processed, 4);
  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(s.skipped, 0);
  EXPECT_EQ(plainLines(), (std::vector<std::string>{
                              "Publishing using FTP",
                              "Logging on to 127.0.0.1 port " + port() + " as user bob",
                              "Initial directory is /",
                              "Current directory is now /",
                              "...Uploading a b.html",  // new files first, then changed
                              "...Uploading index.html",
                              "...Uploading pic.png",
                              "...Uploading feed.xml",
                              "Logging out.",
                              "Upload complete.",
                          }));
  EXPECT_EQ(serverFile("index.html"), "<html>home</html>");
  EXPECT_EQ(serverFile("a b.html"), "<p>space in the name</p>");
  EXPECT_EQ(serverFile("pic.png"), kPicture);  // image type: no line-end conversion
  EXPECT_EQ(serverFile("feed.xml"), "<rss>two</rss>");
  EXPECT_FALSE(onServer("old.html"));
  EXPECT_EQ(rows()["feed.xml"], published("<rss>two</rss>"));
  EXPECT_EQ(rows()["pic.png"], published(kPicture));

  EXPECT_TRUE(said("TYPE I"));
  // Under a temporary name, its size asked for, and renamed over the old file.
  EXPECT_TRUE(said("STOR /a b.html.lark-upload"));
  EXPECT_TRUE(said("SIZE /a b.html.lark-upload"));
  EXPECT_TRUE(said("RNFR /a b.html.lark-upload"));
  EXPECT_TRUE(said("RNTO /a b.html"));
  // Exactly one of the two commands is expected, depending on the mode.
  EXPECT_EQ(saidStarting("PASV"), passive);
  EXPECT_EQ(saidStarting("PORT "), !passive);
  EXPECT_FALSE(saidStarting("EPSV"));
  // One control connection for the whole run.
  int logons = 0;
  // Adds 1 for each line where the comparison holds, because a bool converts to 0 or 1.
  for (const std::string& t : log.texts(LogColor::Blue)) logons += t.rfind("  FTP = USER ", 0) == 0;
  EXPECT_EQ(logons, 1);
  EXPECT_TRUE(said("QUIT"));
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpModeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_F(FtpPublishTest, AnonymousLogonWhenNoUserNameIsSet) {
  newPage("index.html", "home");
  fs::create_directories(serverRoot_ / "site");
  serve();
  // A password without a user name must not reach the log, even though the log-on goes through as
  // anonymous.
  blog().options().FtpPassword = "not-for-anonymous";
  blog().options().FtpTargetDirectory = "site";

  publish();

  EXPECT_TRUE(log.contains("Logging on to 127.0.0.1 port " + port() + " as user "));
  // The whole line is compared here, so that nothing may follow "as user "; the check above would
  // accept a longer line.
  EXPECT_EQ(plainLines()[1], "Logging on to 127.0.0.1 port " + port() + " as user ");
  EXPECT_TRUE(said("USER anonymous"));
  EXPECT_FALSE(log.contains("not-for-anonymous"));
  EXPECT_TRUE(log.contains("Changing to Directory site"));
  EXPECT_TRUE(log.contains("Current directory is now /site"));
  EXPECT_EQ(serverFile("site/index.html"), "home");
  EXPECT_EQ(plainLines().back(), "Upload complete.");
}

TEST_F(FtpPublishTest, EmptyPortMeansPort21) {
  newPage("index.html", "home");
  // serve is not called, so no test server runs and the options are set by hand.
  blog().options().FtpSite = "127.0.0.1";
  blog().options().FtpPort = "";

  PublishSummary s = publish();

  // Nothing listens on 127.0.0.1:21 here, so the log-on fails.
  EXPECT_EQ(plainLines(), (std::vector<std::string>{"Publishing using FTP",
                                                    "Logging on to 127.0.0.1 port 21 as user "}));
  std::vector<std::string> red = log.texts(LogColor::Red);
  // Ends the test before front and back are used if fewer red lines were written.
  ASSERT_GE(red.size(), 3u);
  EXPECT_EQ(red.front(), "Logon failed");
  EXPECT_TRUE(log.contains("  FTP  = The connection to 127.0.0.1 port 21 was refused: no server "
                           "listens there."))
      << ::testing::PrintToString(red);
  // No data connection was made: there is no address of one to show.
  EXPECT_FALSE(log.contains("FTP Data IP/Port"));
  EXPECT_EQ(red.back(), "Upload failed: the log-on to 127.0.0.1 port 21 failed. Nothing was sent or deleted.");
  EXPECT_FALSE(s.walked);
}

TEST_F(FtpPublishTest, FailedLogonStopsWithTheServersReply) {
  newPage("index.html", "home");
  serve({.user = "bob", .password = "s3cret"});
  // Changed after serve, so the server still expects the first password and refuses this one.
  blog().options().FtpPassword = "wrong-horse-battery";

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  std::vector<std::string> red = log.texts(LogColor::Red);
  ASSERT_EQ(red.size(), 3u);
  EXPECT_EQ(red[0], "Logon failed");
  // Only the reply code is compared, since the words after 530 are the server's own.
  EXPECT_EQ(red[1].rfind("  FTP  = 530 ", 0), 0u) << red[1];
  EXPECT_EQ(red[2], "Upload failed: the log-on to 127.0.0.1 port " + port() +
                        " failed. Nothing was sent or deleted.");
  // A failed log-on does give the progress bar a closing line, although no row was walked.
  EXPECT_EQ(progress.summaries, std::vector<std::string>{"Publishing failed: the log-on to 127.0.0.1 port " +
                                                         port() + " failed."});
  EXPECT_FALSE(log.contains("...Uploading"));
  EXPECT_FALSE(log.contains("wrong-horse-battery"));
  EXPECT_TRUE(said("PASS ********"));
  EXPECT_EQ(rows()["index.html"].existing, 0);
  EXPECT_FALSE(onServer("index.html"));
}

TEST_F(FtpPublishTest, PasswordAppearsInNoLogLine) {
  newPage("index.html", "home");
  serve({.user = "bob", .password = "s3cret-Pass"});
  // Gives the target folder the same text as the password. The log has to mask the text wherever
  // it occurs, while the server must still receive the real folder name.
  blog().options().FtpTargetDirectory = "s3cret-Pass";  // even where it is legitimately used

  publish();

  EXPECT_TRUE(said("PASS ********"));
  EXPECT_TRUE(log.contains("Created Directory ********"));
  for (const auto& [colour, text] : log.lines)
    EXPECT_EQ(text.find("s3cret-Pass"), std::string::npos) << text;
  EXPECT_EQ(serverFile("s3cret-Pass/index.html"), "home");
}

// A line break in a value that goes into a command line would let the rest reach the
// server as a command of its own; the run refuses before it connects.
TEST_F(FtpPublishTest, ControlCharactersInFtpValuesAreRefusedBeforeConnecting) {
  struct Case {
    // The option's number, with which FindOptionDef finds the member to change.
    int key;
    std::string value;
    const char* option;
  };
  // A line feed alone, a zero byte, a tab and a DEL are refused just like a full line break, so
  // the rule covers control characters in general. The length 22 is 6 for the password, 1 for the
  // zero byte and 15 for the rest; without it the string would end at the zero byte.
  const Case cases[] = {
      {505, "s3cret\r\nDELE /keep.html", "FTP Password"},
      {505, "s3cret\nDELE /keep.html", "FTP Password"},
      {505, std::string("s3cret\0DELE /keep.html", 22), "FTP Password"},
      {504, "bob\r\nPASS s3cret\r\nDELE /keep.html", "FTP Userid"},
      {504, "bob\x7f", "FTP Userid"},
      {501, "127.0.0.1\r\nDELE /keep.html", "FTP Site"},
      {503, "site\r\nDELE /keep.html", "FTP Target Directory"},
      {503, "site\tx", "FTP Target Directory"},
  };
  newPage("index.html", "home");
  serve({.user = "bob", .password = "s3cret"});
  const BlogOptionsRec clean = blog().options();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Written again on each pass, as the file the smuggled command would delete.
    WriteFileBytes(serverRoot_ / "keep.html", "keep");
    // Puts the working options back first, so each case has one bad value and the message must
    // name that option.
    blog().options() = clean;
    // The arrow binds before the ".*", so the definition's member pointer is fetched first and
    // then applied to the blog's options.
    blog().options().*FindOptionDef(c.key)->text = c.value;

    PublishSummary s = publish();

    EXPECT_FALSE(s.walked);
    // Two lines in all and none of them a log-on: the check comes before a connection is tried.
    // The message names the option and not its value, which may hold the password.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Publishing using FTP",
                               std::string("The option \"") + c.option +
                                   "\" holds a control character (such as a line break), "
                                   "which would reach the FTP server as a command of its own. "
                                   "Please enter it again without one.",
                           }));
    EXPECT_EQ(log.texts(LogColor::Red).size(), 1u);
    EXPECT_TRUE(onServer("keep.html"));
    EXPECT_FALSE(onServer("index.html"));
    EXPECT_FALSE(log.contains("s3cret"));
  }
  // The client itself sends no log-on value that holds one.
  const std::pair<std::string, std::string> logons[] = {{"bob", "s3cret\r\nDELE /keep.html"},
                                                        {"bob\r\nDELE /keep.html", "s3cret"}};
  for (const auto& [user, password] : logons) {
    // The client is called without the publisher, so its own check has to hold by itself. No
    // status line means that no command was sent.
    FtpClient client({.host = "127.0.0.1", .port = port(), .user = user, .password = password});
    std::vector<std::string> said;
    client.setStatusHandler([&](bool, const std::string& text) { said.push_back(text); });
    EXPECT_FALSE(client.logon());
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(client.fullResult(),
              std::vector<std::string>{"A log-on value with a control character was not sent."});
  }
  EXPECT_TRUE(onServer("keep.html"));
  // Once mended, the same run goes through.
  blog().options() = clean;
  EXPECT_EQ(publish().errors, 0);
  EXPECT_EQ(serverFile("index.html"), "home");
}

TEST_F(FtpPublishTest, MissingTargetDirectoryIsCreated) {
  newPage("index.html", "home");
  serve();
  blog().options().FtpTargetDirectory = "site";

  publish();

  // The order shows the recovery: try the folder, learn that it is missing, create it, try it
  // again. No question is asked, because the run then lands where the option says.
  EXPECT_EQ(plainLines(), (std::vector<std::string>{
                              "Publishing using FTP",
                              "Logging on to 127.0.0.1 port " + port() + " as user ",
                              "Initial directory is /",
                              "Changing to Directory site",
                              "Directory site does not exist.",
                              "Created Directory site",
                              "Changing to Directory site",
                              "Current directory is now /site",
                              "...Uploading index.html",
                              "Logging out.",
                              "Upload complete.",
                          }));
  // The change goes from the log-on directory, where the folder was made.
  EXPECT_FALSE(said("CDUP"));
  EXPECT_EQ(serverFile("site/index.html"), "home");
  EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(FtpPublishTest, TargetDirectoryThatCannotBeCreatedGivesUp) {
  newPage("index.html", "home");
  serve();
  // Neither parent exists, and the server creates one level at a time, so the creation is refused
  // with 550.
  blog().options().FtpTargetDirectory = "no/such/parent";

  PublishSummary s = publish();

  std::vector<std::string> red = log.texts(LogColor::Red);
  ASSERT_GE(red.size(), 4u);
  EXPECT_EQ(red[0], "Error creating Directory no/such/parent");
  EXPECT_EQ(red[1], "Giving up!");
  EXPECT_EQ(red[2].rfind("  FTP  = 550 ", 0), 0u) << red[2];
  EXPECT_FALSE(s.walked);
  EXPECT_FALSE(log.contains("...Uploading"));
  // Giving up still ends the connection properly.
  EXPECT_TRUE(said("QUIT"));
  EXPECT_EQ(rows()["index.html"].existing, 0);
}

TEST_F(FtpPublishTest, LandingCheckAsksOnlyWhenTheServerIsElsewhere) {
  struct Case {
    std::string target;
    Answer answer;
    bool asks;
    std::string landedIn;  // "" when the run stops
  };
  // Slashes around the name make no difference, so the first two cases stay silent.
  // "site/../other" really leads to /other, which does not match the text of the option, so the
  // run asks; Cancel ends it there and Ok sends the page to that folder.
  const Case cases[] = {
      {"/site/", Answer::Ok, false, "site"},
      {"site", Answer::Ok, false, "site"},
      {"site/../other", Answer::Cancel, true, ""},
      {"site/../other", Answer::Ok, true, "other"},
  };
  newPage("index.html", "home");
  fs::create_directories(serverRoot_ / "site");
  fs::create_directories(serverRoot_ / "other");
  serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Marks the page as unpublished, since a pass that sent it would leave the next one nothing to
    // do.
    RawDb(blog()).exec("UPDATE tblPages SET PageCRCExisting = 0");
    fs::remove(serverRoot_ / "site" / "index.html");
    fs::remove(serverRoot_ / "other" / "index.html");
    prompt.questions.clear();
    prompt.answer(c.answer);
    blog().options().FtpTargetDirectory = c.target;

    publish();

    if (c.asks) {
      ASSERT_EQ(prompt.questions.size(), 1u);
      EXPECT_EQ(prompt.questions[0],
                "Current directory is now /other\n\nand not site/../other\n\nso target "
                "directory may be wrong...\n\nProceed with upload?");
    } else {
      EXPECT_TRUE(prompt.questions.empty());
      // The answer prepared for this case was not used. A new prompt keeps it from being taken for
      // a question in a later case.
      prompt = ScriptedPrompt();
    }
    if (c.landedIn.empty()) {
      // After Cancel the log stops at the landing line: no upload and no closing "Upload
      // complete."
      EXPECT_EQ(plainLines().back(), "Current directory is now /other");
      EXPECT_TRUE(said("QUIT"));
      EXPECT_EQ(rows()["index.html"].existing, 0);
    } else {
      EXPECT_EQ(serverFile(c.landedIn + "/index.html"), "home");
      EXPECT_EQ(plainLines().back(), "Upload complete.");
    }
  }
}

TEST_F(FtpPublishTest, OrphansAreDeletedAndTheirRowsDropped) {
  orphan("gone.html", 1234);
  orphan("never.html", 0);  // not on the server: the server refuses, the row goes anyway
  // The only row left at the end, once both orphans are dropped.
  newPage("index.html", "home");
  WriteFileBytes(serverRoot_ / "gone.html", "old");
  serve();

  PublishSummary s = publish();

  EXPECT_EQ(s.processed, 3);
  // The server refuses to delete never.html, but a page with published value 0 was never there, so
  // that is no error.
  EXPECT_EQ(s.errors, 0);
  EXPECT_TRUE(log.contains("...Deleting gone.html"));
  EXPECT_TRUE(log.contains("...Deleting never.html"));
  EXPECT_TRUE(said("DELE /gone.html"));
  EXPECT_FALSE(onServer("gone.html"));
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(plainLines().back(), "Upload complete.");
}

TEST_F(FtpPublishTest, RefusedDeletionKeepsOnlyPublishedRows) {
  orphan("kept.html", 1234);
  orphan("never.html", 0);
  WriteFileBytes(serverRoot_ / "kept.html", "old");
  // This file exists although its row says it was never published. The refusal then leaves the
  // file in place and still drops the row.
  WriteFileBytes(serverRoot_ / "never.html", "stray");
  serve({.refuseDelete = true});

  PublishSummary s = publish();

  EXPECT_EQ(s.processed, 2);
  EXPECT_EQ(s.errors, 1);
  EXPECT_TRUE(log.contains("...kept.html not deleted."));
  EXPECT_FALSE(log.contains("never.html not deleted."));
  std::vector<std::string> red = log.texts(LogColor::Red);
  // Two lines of dump for kept.html and the closing line; the refusal for never.html adds none.
  ASSERT_EQ(red.size(), 3u);
  EXPECT_EQ(red[0].rfind("  FTP  = 550 ", 0), 0u) << red[0];
  EXPECT_EQ(red[2], "Upload complete with 1 error(s).");
  auto r = rows();
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r["kept.html"], (RowState{1234, 0}));
  EXPECT_TRUE(onServer("kept.html"));
}

// A deletion can reach the server in a run that is stopped before its row is dropped.
// The next run's DELE is then answered 550; only a file that is indeed gone, as the
// server shows with MLST (or SIZE where it lacks MLST), lets the row go.
TEST_F(FtpPublishTest, RefusedDeletionOfAFileAlreadyGoneDropsTheRow) {
  struct Case {
    const char* name;
    bool onServer;
    FtpServerOptions server;
    bool rowDropped;
    const char* probe;  // the command that tells whether the file is there
  };
  // The deletion is always tried first, and the question about the file follows a refusal. The row
  // goes only on proof that the file is missing: with neither MLST nor SIZE there is no proof, so
  // the row stays and the run reports an error. A file that is still there keeps its row however
  // the question is asked.
  const Case cases[] = {
      {"gone", false, {}, true, "MLST /gone.html"},
      {"gone, deletion not allowed", false, {.refuseDelete = true}, true, "MLST /gone.html"},
      {"gone, no MLST", false, {.without = {"MLST"}}, true, "SIZE /gone.html"},
      {"gone, neither MLST nor SIZE", false, {.without = {"MLST", "SIZE"}}, false, "SIZE"},
      {"there, deletion not allowed", true, {.refuseDelete = true}, false, "MLST /gone.html"},
      {"there, deletion not allowed, no MLST", true,
       {.refuseDelete = true, .without = {"MLST"}}, false, "SIZE /gone.html"},
  };
  orphan("gone.html", 1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases may have dropped the row, so it is made anew and every case starts from the
    // same published value.
    RawDb(blog()).exec("DELETE FROM tblPages");
    RawDb(blog()).exec(
        "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal) "
        "VALUES ('gone.html', 1234, 0, 0)");
    fs::remove(serverRoot_ / "gone.html");
    if (c.onServer) WriteFileBytes(serverRoot_ / "gone.html", "still here");
    serve(c.server);
    // Each server has its own port and so counts as another place. Without this the run could ask
    // about the move and drop the row without sending a DELE.
    forgetPublishedPlace();

    PublishSummary s = publish();

    EXPECT_TRUE(saidStarting("DELE /gone.html"));
    EXPECT_TRUE(saidStarting(c.probe));
    EXPECT_EQ(rows().count("gone.html"), c.rowDropped ? 0u : 1u);
    EXPECT_EQ(onServer("gone.html"), c.onServer);
    if (c.rowDropped) {
      EXPECT_EQ(s.errors, 0);
      EXPECT_TRUE(log.contains("...gone.html is no longer on the server."));
      EXPECT_TRUE(log.texts(LogColor::Red).empty());
      EXPECT_EQ(plainLines().back(), "Upload complete.");
    } else {
      EXPECT_EQ(s.errors, 1);
      EXPECT_TRUE(log.contains("...gone.html not deleted."));
      // The dump shows the server's answer to the deletion, not to the question after it.
      std::vector<std::string> red = log.texts(LogColor::Red);
      ASSERT_EQ(red.size(), 3u);
      EXPECT_EQ(red[0].rfind("  FTP  = 550 ", 0), 0u) << red[0];
      EXPECT_EQ(red[2], "Upload complete with 1 error(s).");
    }
  }
}

TEST_F(FtpPublishTest, DroppedConnectionLeavesRowsExactAndTheNextRunFinishes) {
  // Large enough, at 307200 bytes, that a connection cut during the transfer leaves only part of
  // it on the server.
  const std::string big(300 * 1024, 'x');
  newPage("a.html", "a");
  newPage("b.html", "b");
  newPage("c.html", big);
  newPage("d.html", "d");
  newPage("e.html", "e");
  // Two uploads pass, then four are cut: c.html uses up its first try and its three retries, and
  // d.html gets through again.
  serve({.dropAfter = 2, .dropTimes = 4});  // the first upload of c.html and all 3 retries

  PublishSummary first = publish();

  // A file counts once however often it was retried, so five files give five processed.
  EXPECT_EQ(first.processed, 5);
  EXPECT_EQ(first.errors, 1);
  EXPECT_TRUE(log.contains("...c.html: the connection was lost; logging on again (retry 3 of 3)."));
  EXPECT_TRUE(log.contains("...c.html upload failed."));
  // It did fail halfway, under its temporary name only.
  EXPECT_FALSE(onServer("c.html"));
  EXPECT_LT(fs::file_size(serverRoot_ / "c.html.lark-upload"), big.size());
  auto r = rows();
  EXPECT_EQ(r["a.html"], published("a"));
  EXPECT_EQ(r["b.html"], published("b"));
  EXPECT_EQ(r["c.html"].existing, 0);
  // The run logs on again after the drop and goes on.
  EXPECT_EQ(r["d.html"], published("d"));
  EXPECT_EQ(r["e.html"], published("e"));

  PublishSummary second = publish();

  // Only c.html is left, since the four others were recorded as they arrived.
  EXPECT_EQ(second.processed, 1);
  EXPECT_EQ(second.errors, 0);
  EXPECT_EQ(countLines("...Uploading "), 1);
  EXPECT_TRUE(log.contains("...Uploading c.html"));
  EXPECT_EQ(serverFile("c.html"), big);
  EXPECT_EQ(rows()["c.html"], published(big));
  EXPECT_TRUE(log.contains("Removed 1 unfinished upload(s) of an earlier run from the server."));
  EXPECT_FALSE(onServer("c.html.lark-upload"));
}

// A server that closes the connection now and then: the file under way is sent again on
// a new connection, and the run ends with everything published.
struct DropCase {
  const char* name;
  FtpServerOptions server;
  int files;
};

// Pairs the FTP fixture with one way of dropping connections per instance.
class FtpDropTest : public FtpPublishTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FtpDropTest, UploadCutOffIsSentAgainOnANewConnection) {
  std::map<std::string, std::string> pages;
  for (int i = 0; i < GetParam().files; ++i) {
    std::string name = "p" + std::to_string(100 + i) + ".html";
    // Each page has its own size, 40960 bytes plus its number, so a page stored under another's
    // name does not match.
    pages[name] = std::string(40 * 1024 + i, static_cast<char>('a' + i % 26));
    newPage(name, pages[name]);
  }
  serve(GetParam().server);

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0);
  EXPECT_TRUE(log.contains(": the connection was lost; logging on again (retry 1 of 3)."));
  EXPECT_FALSE(log.contains(" upload failed."));
  EXPECT_TRUE(log.contains("Upload complete."));
  auto r = rows();
  for (const auto& [name, text] : pages) {
    // Compared inside EXPECT_TRUE so that a failure prints the name and not 40 KB of text.
    EXPECT_TRUE(serverFile(name) == text) << name << " is not whole on the server";
    EXPECT_EQ(r[name], published(text)) << name;
  }
}

// With 45 files and a cut at every tenth, more than three cuts fall in a single run, so the limit
// of three retries has to apply to each file and not to the run.
INSTANTIATE_TEST_SUITE_P(
    Drops, FtpDropTest,
    ::testing::Values(DropCase{"OnceAfterTwoFiles", {.dropAfter = 2}, 5},
                      DropCase{"EveryTenFiles", {.dropEvery = 10}, 45},
                      // The first attempt and two retries cut off; the third arrives.
                      DropCase{"ThreeTimesInARow", {.dropAfter = 0, .dropTimes = 3}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that confirms a transfer of which only half arrived (a data connection cut
// short without either side noticing, as a TLS server did under load): the size it
// holds is asked for, the short file is a red line and goes again, and while no copy
// arrives whole the published page stays as it was.
struct ShortCase {
  const char* name;
  int cuts;  // uploads of the page that arrive short
  bool arrives;
};

class FtpShortFileTest : public FtpPublishTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(FtpShortFileTest, FileThatArrivesShortIsSentAgainAndNeverReplacesTheOldOne) {
  const std::string old = "<p>as published</p>";
  // An odd size: half of 267689 is rounded down to 133844, the number expected in the red line.
  const std::string fresh(267689, 'f');
  changedPage("big.html", fresh);
  newPage("small.html", "small");
  WriteFileBytes(serverRoot_ / "big.html", old);
  // Must come before publish as usual, but the old page is already in place, so the test can tell
  // a replaced page from an untouched one.
  serve({.cutStore = "big.html", .cutTimes = GetParam().cuts});

  PublishSummary s = publish();

  EXPECT_TRUE(log.contains("...big.html arrived short on the server: The server holds 133844 of "
                           "267689 bytes."))
      << ::testing::PrintToString(log.texts());
  EXPECT_TRUE(log.contains("...big.html is sent again (retry 1 of 3)."));
  EXPECT_EQ(serverFile("small.html"), "small");
  if (GetParam().arrives) {
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(serverFile("big.html"), fresh);
    EXPECT_EQ(rows()["big.html"], published(fresh));
  } else {
    EXPECT_EQ(s.errors, 1);
    EXPECT_TRUE(log.contains("...big.html upload failed."));
    // The short copy lies under the temporary name and is not renamed, so readers still get the
    // old page.
    EXPECT_EQ(serverFile("big.html"), old);
    // A changed page had a published value before the run. It is 0 now, so the row claims nothing
    // and the next run sends the page.
    EXPECT_EQ(rows()["big.html"].existing, 0);
  }
}

// One cut leaves the first retry to succeed. Ten are more than the four attempts a file gets, so
// that page never arrives whole.
INSTANTIATE_TEST_SUITE_P(Cuts, FtpShortFileTest,
                         ::testing::Values(ShortCase{"OnceThenWhole", 1, true},
                                           ShortCase{"EveryTime", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that renames only onto a free name: the old file goes just before the new
// one takes its name, and a new file needs no such step.
TEST_F(FtpPublishTest, ServerThatRenamesOnlyOntoFreeNamesStillGetsTheNewVersion) {
  changedPage("index.html", "<p>new home</p>");
  newPage("fresh.html", "fresh");
  WriteFileBytes(serverRoot_ / "index.html", "<p>old home</p>");
  serve({.renameToFreeNamesOnly = true});

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0) << ::testing::PrintToString(log.texts());
  EXPECT_EQ(serverFile("index.html"), "<p>new home</p>");
  EXPECT_EQ(serverFile("fresh.html"), "fresh");
  // The published page is deleted only because the rename onto it is refused. fresh.html has no
  // old file, so its rename works at once.
  EXPECT_TRUE(said("DELE /index.html"));
  EXPECT_FALSE(said("DELE /fresh.html"));
  EXPECT_EQ(rows()["index.html"], published("<p>new home</p>"));
  // The temporary name is gone, so the page was moved and not sent a second time.
  EXPECT_FALSE(onServer("index.html.lark-upload"));
}

// RNTO goes before RNFR's reply is in: a refused RNFR makes the server refuse the RNTO
// after it too, and the upload fails with the published page as it was.
TEST_F(FtpPublishTest, RefusedRenameSentTogetherLeavesThePublishedPageAndCountsAnError) {
  changedPage("index.html", "<p>new home</p>");
  WriteFileBytes(serverRoot_ / "index.html", "<p>old home</p>");
  // Takes RNFR away from the server while storing still works, so the failure falls on the rename
  // and not on the transfer.
  serve({.without = {"RNFR"}});

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 1);
  EXPECT_EQ(s.sent, 0);
  EXPECT_EQ(serverFile("index.html"), "<p>old home</p>");
  EXPECT_NE(rows()["index.html"], published("<p>new home</p>"));
  EXPECT_TRUE(log.contains("The file arrived, but could not be renamed to /index.html."));
  // The connection is still in step: the log-out after the refusal is answered.
  EXPECT_TRUE(saidStarting("221"));
}

// The server keeps half of the new version of a published page when the connection
// drops; the page is then generated again as it was published (an edit taken back).
// The row must not go on claiming the old version, or the half file stays for good.
TEST_F(FtpPublishTest, HalfReplacedPageIsSentAgainWhenItsOldVersionComesBack) {
  const std::string old = "<p>as published</p>";
  // 307200 bytes, so a cut connection leaves a visible part of it.
  const std::string draft(300 * 1024, 'd');
  newPage("a.html", "a");
  changedPage("c.html", draft);
  WriteFileBytes(serverRoot_ / "c.html", old);
  const int32_t oldCrc = CalculateCRC32String(old);
  // Makes the row true at the start: it records exactly the text that lies on the server.
  builder_->db().exec("UPDATE tblPages SET PageCRCExisting = " + std::to_string(oldCrc) +
                      " WHERE PageKey = 'c.html'");
  serve({.dropAfter = 1, .dropTimes = 4});  // the first upload of c.html and all 3 retries

  PublishSummary first = publish();
  ASSERT_EQ(first.errors, 1);
  // Half of the draft went under the temporary name; the published page stays whole.
  ASSERT_LT(fs::file_size(serverRoot_ / "c.html.lark-upload"), draft.size());
  EXPECT_EQ(serverFile("c.html"), old);
  // The old page is still whole on the server, but the row must have given up its claim before the
  // upload began.
  EXPECT_NE(rows()["c.html"].existing, oldCrc);

  // Generated again with the edit taken back.
  RawDb(blog()).exec("UPDATE tblPages SET PageCRCNew = " + std::to_string(oldCrc) +
                   ", PageCRCLocal = " + std::to_string(oldCrc) + " WHERE PageKey = 'c.html'");
  WriteFileBytes(output() / "c.html", old);

  PublishSummary second = publish();
  EXPECT_EQ(second.errors, 0);
  EXPECT_TRUE(log.contains("...Uploading c.html"));
  // Reports the size on failure instead of printing a file that could be the long draft.
  EXPECT_TRUE(serverFile("c.html") == old)
      << "the server holds " << fs::file_size(serverRoot_ / "c.html") << " bytes";
  EXPECT_EQ(rows()["c.html"], published(old));
}

TEST_F(FtpPublishTest, ServerGoneMidRunFailsEveryLaterFile) {
  newPage("a.html", "a");
  newPage("b.html", "b");
  newPage("c.html", "c");
  serve();
  // The server goes away as soon as the second file is announced.
  struct StopOnLine : Log {
    Log& inner;
    FtpTestServer& server;
    StopOnLine(Log& i, FtpTestServer& s) : inner(i), server(s) {}
    // Stops the server before passing the line on, so the upload of b.html, which follows its
    // announcement, meets a server that is gone.
    void line(LogColor c, const std::string& t) override {
      if (t == "...Uploading b.html") server.stop();
      inner.line(c, t);
    }
    void clear() override {}
  } stopping(log, *server_);
  JobContext job{stopping, status, prompt, clock};

  PublishSummary s = PublishBlog(blog(), kPublishToWebLimit, job);

  // All three files are tried. The loss of the server does not end the walk: b.html and c.html
  // each fail and each count as an error.
  EXPECT_EQ(s.processed, 3);
  EXPECT_EQ(s.errors, 2);
  auto r = rows();
  EXPECT_EQ(r["a.html"], published("a"));
  EXPECT_EQ(r["b.html"].existing, 0);
  EXPECT_EQ(r["c.html"].existing, 0);
  EXPECT_EQ(log.texts(LogColor::Red).back(), "Upload complete with 2 error(s).");
}

TEST_F(FtpPublishTest, PublishNextTenTakesTenAtATime) {
  for (int i = 0; i < 25; ++i) {
    std::string n = std::to_string(100 + i);
    newPage("p" + n + ".html", "page " + n);
  }
  // Sorts between the pages of the first ten, so it would take a place there if published pages
  // counted.
  publishedPage("p104-published.html", "already there");  // never uses up the limit
  serve();

  // 25 pages at 10 a run leave 15, then 5, then none; with none left, no line about skipping is
  // written.
  std::vector<std::string> expectedSkipped = {"15 record(s) skipped.", "5 record(s) skipped.", ""};
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    PublishSummary s = publish(kPublishNextLimit);
    int sent = run < 2 ? 10 : 5;
    EXPECT_EQ(s.processed, sent);
    EXPECT_EQ(countLines("...Uploading "), sent);
    // The first page of each run: p100, p110 and p120, so each run starts where the last one
    // stopped.
    EXPECT_TRUE(log.contains("...Uploading p" + std::to_string(100 + run * 10) + ".html"));
    std::vector<std::string> lines = plainLines();
    EXPECT_EQ(lines.back(), "Upload complete.");
    if (!expectedSkipped[run].empty())
      EXPECT_EQ(lines[lines.size() - 2], expectedSkipped[run]);
    else
      EXPECT_FALSE(log.contains("skipped"));
    int publishedRows = 0;
    // A row is up to date when its published and generated values are equal.
    for (const auto& [key, row] : rows()) publishedRows += row.existing == row.fresh;
    // The published page plus the pages sent so far: 11, 21 and 26 rows after the three runs.
    EXPECT_EQ(publishedRows, 1 + 10 * run + sent);
  }
}

TEST_F(FtpPublishTest, FailedUploadCountsAgainstTheLimit) {
  row("a.html", 0, 77);  // its file is missing from the output folder
  newPage("b.html", "b");
  serve();

  PublishSummary s = publish(1);

  // The one place in the limit goes to a.html although it cannot be opened, so b.html has to wait.
  EXPECT_EQ(s.processed, 1);
  EXPECT_EQ(s.errors, 1);
  EXPECT_EQ(s.skipped, 1);
  EXPECT_TRUE(log.contains("...a.html upload failed."));
  std::vector<std::string> red = log.texts(LogColor::Red);
  ASSERT_EQ(red.size(), 3u);
  // The dump gives the local reason here, as the file could not be read and the server had nothing
  // to refuse.
  EXPECT_EQ(red[0].rfind("  FTP  = Cannot open ", 0), 0u) << red[0];
  EXPECT_EQ(red[2], "Upload complete with 1 error(s).");
  EXPECT_EQ(plainLines().back(), "1 record(s) skipped.");
  EXPECT_EQ(rows()["a.html"], (RowState{0, 77}));
  EXPECT_FALSE(onServer("b.html"));
}

TEST_F(FtpPublishTest, RepublishSendsNothing) {
  newPage("index.html", "home");
  newPage("about.html", "about");
  serve();
  // Fatal, because a first run that sent less would make the second one's silence mean nothing.
  ASSERT_EQ(publish().processed, 2);

  PublishSummary again = publish();

  EXPECT_EQ(again.processed, 0);
  EXPECT_FALSE(log.contains("...Uploading"));
  EXPECT_FALSE(saidStarting("STOR"));
  EXPECT_EQ(plainLines().back(), "Upload complete.");
}

TEST_F(FtpPublishTest, NamesThatLeaveTheTargetDirectoryAreRefused) {
  // Four ways to leave the folder: a step up, a subfolder, a line break that would start a new
  // command, and the parent folder itself as something to delete.
  row("../evil.html", 0, 5);
  row("sub/x.html", 0, 6);
  row("x.html\r\nDELE /keep.html", 0, 7);
  orphan("..", 9);
  WriteFileBytes(serverRoot_ / "keep.html", "keep");
  WriteFileBytes(output().parent_path() / "evil.html", "evil");
  serve();

  PublishSummary s = publish();

  // Refused names are errors but not attempts, as with file copy.
  EXPECT_EQ(s.processed, 0);
  EXPECT_EQ(s.errors, 4);
  EXPECT_TRUE(log.contains("...../evil.html refused: the name would reach outside the target "
                           "directory."));
  // The two characters of the line break appear as question marks, so the name cannot start a log
  // line of its own.
  EXPECT_TRUE(log.contains("...x.html??DELE /keep.html refused"));
  EXPECT_TRUE(onServer("keep.html"));
  EXPECT_FALSE(fs::exists(dir_ / "evil.html"));
  EXPECT_FALSE(saidStarting("STOR"));
  EXPECT_FALSE(saidStarting("DELE"));
  // The refused rows stay in the table, the orphan among them.
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(FtpPublishTest, NoSiteMeansNothingIsSent) {
  newPage("index.html", "home");
  // A name of two letters is treated like a missing one, and the run stops before it connects.
  blog().options().FtpSite = "ab";

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{
                "*** Warning: Can not upload files yet - FTP information required.",
                "*** Please visit the OPTIONS page for PUBLISHING OPTIONS and enter your FTP "
                "information before trying to upload."}));
  EXPECT_EQ(log.texts(LogColor::Red).size(), 2u);
}

TEST_F(FtpPublishTest, QuietWithoutTheConversationOption) {
  newPage("index.html", "home");
  serve();
  // Set after serve, which turns the conversation on.
  blog().options().ShowFtpConversation = 0;

  publish();

  EXPECT_TRUE(log.texts(LogColor::Blue).empty());
  EXPECT_EQ(serverFile("index.html"), "home");
}

TEST(LandedInTarget, IgnoresSlashesCaseAndTheLogonDirectory) {
  struct Case {
    std::string landed, logon, target;
    bool same;
  };
  // A relative target is taken from the log-on directory: "/www/" after "/home/ann" means
  // "/home/ann/www", and backslashes count as slashes. An empty target stands for the log-on
  // directory itself. "site/../other" is not shortened, so landing in /other does not match it,
  // whereas an absolute target below the log-on directory is tidied first, so
  // "/home/ann/www/../blog" matches "/home/ann/blog".
  const Case cases[] = {
      {"/site", "/", "site", true},
      {"/Site", "/", "SITE/", true},
      {"/home/ann/www", "/home/ann", "/www/", true},
      {"/home/ann/www", "/home/ann", "\\www\\", true},
      {"  /www  ", "/", " www ", true},
      {"/home/ann", "/home/ann", "", true},
      {"/home/ann/www/blog", "/home/ann", "www/blog", true},
      {"/other", "/", "site/../other", false},
      {"/home/ann", "/home/ann", "www", false},
      {"/www", "", "www", true},  // the log-on directory could not be read
      {"", "/", "www", false},
      // An absolute target below the log-on directory, as the server names it.
      {"/home/ann/www", "/home/ann", "/home/ann/www", true},
      {"/home/ann/www/blog", "/home/ann", "/home/ann//www/./blog/", true},
      {"/home/ann/blog", "/home/ann", "/home/ann/www/../blog", true},
      {"/home/ann/WWW", "/home/ann", "/home/ann/www", true},
      {"/home/bob/www", "/home/ann", "/home/ann/www", false},
      {"/home/ann", "/home/ann", "/home/ann/www", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landed + " | " + c.logon + " | " + c.target);
    EXPECT_EQ(LandedInTarget(c.landed, c.logon, c.target), c.same);
  }
}


// ---- several connections at once ----

class SimultaneousUploadsTest : public FtpPublishTest {
 protected:
  // Pages p100.html ... of sizes that differ, so that a file cut short or swapped for
  // another shows.
  std::map<std::string, std::string> pages(int count) {
    std::map<std::string, std::string> made;
    for (int i = 0; i < count; ++i) {
      std::string name = "p" + std::to_string(100 + i) + ".html";
      // p100 has 2000 bytes of "a" and p101 has 2037 of "b". The letter comes round again at p126,
      // but with 2962 bytes, so no two pages are alike.
      made[name] = std::string(2000 + 37 * i, static_cast<char>('a' + i % 26));
      newPage(name, made[name]);
    }
    return made;
  }
  void serveWith(int connections, const FtpServerOptions& server = {}) {
    serve(server);
    // Follows serve and replaces whatever number the options held.
    blog().options().SimultaneousUploads = connections;
  }
  // The conversation's commands that start with `command`, by the connection that sent
  // them ("" for the first, "#2" ...).
  std::map<std::string, std::vector<std::string>> commands(const std::string& command) const {
    std::map<std::string, std::vector<std::string>> by;
    for (const std::string& t : log.texts(LogColor::Blue)) {
      std::size_t eq = t.find(" = ");
      if (t.rfind("  FTP", 0) != 0 || eq == std::string::npos) continue;
      // "  FTP" takes five characters, and what lies between it and the equals sign is the tag. In
      // "  FTP = USER bob" the sign follows at once, so the tag is empty.
      std::string tag = t.substr(5, eq - 5);
      if (!tag.empty() && tag[0] == ' ') tag.erase(0, 1);
      std::string said = t.substr(eq + 3);
      if (said.rfind(command, 0) == 0) by[tag].push_back(said);
    }
    return by;
  }
  // Gives the place of the first line equal to the text, or -1, so callers must check for -1
  // before they use it as an index.
  int lineIndex(const std::string& text) const {
    std::vector<std::string> all = log.texts();
    auto it = std::find(all.begin(), all.end(), text);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }
  void expectWholeAndPublished(const std::map<std::string, std::string>& made,
                               const std::string& dir = "") {
    auto r = rows();
    for (const auto& [name, text] : made) {
      // The check for the file comes first, so a missing page is reported as not whole and is
      // never opened.
      EXPECT_TRUE(onServer(dir + name) && serverFile(dir + name) == text) << name << " is not whole";
      EXPECT_EQ(r[name], published(text)) << name;
    }
  }
};

TEST_F(SimultaneousUploadsTest, ThreeConnectionsSendEveryFileOnceAndDeleteAfterwards) {
  auto made = pages(40);
  orphan("gone.html", 1234);  // in the middle of the key order
  orphan("never.html", 0);
  fs::create_directories(serverRoot_ / "site");
  WriteFileBytes(serverRoot_ / "site" / "gone.html", "old");
  serveWith(3, {.user = "bob", .password = "s3cret"});
  blog().options().FtpTargetDirectory = "site";

  PublishSummary s = publish();

  // 40 uploads and 2 deletions; never.html is refused by the server but still counts as deleted.
  EXPECT_EQ(s.processed, 42);
  EXPECT_EQ(s.sent, 40);
  EXPECT_EQ(s.deleted, 2);
  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(s.skipped, 0);
  expectWholeAndPublished(made, "site/");
  EXPECT_FALSE(onServer("site/gone.html"));
  EXPECT_EQ(rows().size(), 40u);

  // Three log-ons, each connection sending a share of the files, each file once.
  auto users = commands("USER ");
  EXPECT_EQ(users.size(), 3u);
  for (const auto& [tag, said] : users) EXPECT_EQ(said, std::vector<std::string>{"USER bob"}) << tag;
  std::map<std::string, int> stored;
  for (const auto& [tag, said] : commands("STOR ")) {
    EXPECT_FALSE(said.empty()) << tag;
    for (const std::string& line : said) {
      // Cuts off the command and folder in front and the temporary ending behind, which leaves the
      // page name to count.
      const std::string name = line.substr(std::string("STOR /site/").size());
      ASSERT_TRUE(name.ends_with(".lark-upload")) << name;
      ++stored[name.substr(0, name.size() - std::string(".lark-upload").size())];
    }
  }
  EXPECT_EQ(stored.size(), made.size());
  for (const auto& [name, text] : made) EXPECT_EQ(stored[name], 1) << name;
  for (const auto& [name, text] : made) EXPECT_EQ(countLines("...Uploading " + name), 1) << name;
  // Directory steps and deletions stay on the first connection; the deletions come last.
  // (libcurl itself asks each new connection for PWD after the log-on.)
  EXPECT_EQ(commands("CWD site").size(), 1u);
  for (const char* command : {"CWD", "DELE "}) {
    auto by = commands(command);
    for (const auto& [tag, said] : by) EXPECT_EQ(tag, "") << command;
  }
  EXPECT_EQ(commands("DELE ")[""],
            (std::vector<std::string>{"DELE /site/gone.html", "DELE /site/never.html"}));
  // Finds the last announcement by any connection, so the deletion is known to come after all of
  // them and not just after those of its own connection.
  int lastUpload = 0;
  std::vector<std::string> all = log.texts();
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (all[i].rfind("...Uploading ", 0) == 0) lastUpload = i;
  EXPECT_GT(lineIndex("...Deleting gone.html"), lastUpload);
  EXPECT_EQ(commands("QUIT").size(), 3u);

  // The plain lines are whole lines of the run's own wording, the closing ones as ever.
  std::vector<std::string> plain = plainLines();
  for (const std::string& line : plain) {
    bool known = line.rfind("...Uploading p", 0) == 0 || line.rfind("...Deleting ", 0) == 0 ||
                 line.rfind("Logging on to 127.0.0.1 port " + port() + " as user bob", 0) == 0 ||
                 line == "Publishing using FTP" || line == "Initial directory is /" ||
                 line == "Changing to Directory site" || line == "Current directory is now /site" ||
                 line == "Logging out." ||
                 line == "Upload complete.";
    EXPECT_TRUE(known) << line;
  }
  // Gives the position of a line, or the length of the list when it is missing.
  auto at = [&](const std::string& line) { return std::find(plain.begin(), plain.end(), line) - plain.begin(); };
  const std::string logon = "Logging on to 127.0.0.1 port " + port() + " as user bob";
  // The extra log-ons follow directly after the folder is settled, and in order, since the first
  // connection has to know the folder before the others send to it.
  EXPECT_EQ(at(logon + " (connection 2 of 3)"), at("Current directory is now /site") + 1);
  EXPECT_EQ(at(logon + " (connection 3 of 3)"), at("Current directory is now /site") + 2);
  EXPECT_EQ(plain.back(), "Upload complete.");
  EXPECT_EQ(plain[plain.size() - 2], "Logging out.");

  // Progress counts 1 to 42 of 42 in order, as with one connection.
  ASSERT_EQ(progress.steps.size(), 42u);
  for (int i = 0; i < 42; ++i) {
    // Files finish in any order on three connections, yet the count handed to the progress bar
    // must rise one at a time.
    EXPECT_EQ(progress.steps[i].done, i + 1);
    EXPECT_EQ(progress.steps[i].total, 42);
  }
  EXPECT_EQ(progress.summaries.back(), "Published 40 files, deleted 2, 0 errors");
}

TEST_F(SimultaneousUploadsTest, DroppedConnectionIsOpenedAgainWhileTheOthersGoOn) {
  struct Case {
    const char* name;
    FtpServerOptions server;
  };
  const Case cases[] = {
      {"once", {.dropAfter = 4}},
      {"every seven files", {.dropEvery = 7}},
  };
  auto made = pages(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Together with the emptied server folder this puts everything back, so the second case sends
    // all 30 pages again and finds no file from the first.
    RawDb(blog()).exec("UPDATE tblPages SET PageCRCExisting = 0");
    fs::remove_all(serverRoot_);
    fs::create_directories(serverRoot_);
    serveWith(3, c.server);

    PublishSummary s = publish();

    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.sent, 30);
    // The exact file is left open, because which upload meets the cut depends on how the
    // connections share the work.
    EXPECT_TRUE(log.contains(": the connection was lost; logging on again (retry 1 of 3)."));
    EXPECT_FALSE(log.contains(" upload failed."));
    EXPECT_EQ(plainLines().back(), "Upload complete.");
    expectWholeAndPublished(made);
  }
}

TEST_F(SimultaneousUploadsTest, RefusedUploadIsCountedAndTheRestGoOn) {
  auto made = pages(12);
  serveWith(3, {.refuseStore = {"p105.html"}});

  PublishSummary s = publish();

  EXPECT_EQ(s.processed, 12);
  EXPECT_EQ(s.errors, 1);
  EXPECT_EQ(s.sent, 11);
  // The failure and its dump stay together, whatever the other connections wrote.
  std::vector<std::string> all = log.texts();
  int failed = lineIndex("...p105.html upload failed.");
  ASSERT_GE(failed, 0);
  // Makes sure two more lines follow before they are read.
  ASSERT_LT(failed + 2, static_cast<int>(all.size()));
  EXPECT_EQ(all[failed + 1], "  FTP  = 550 Not allowed to store this file.");
  EXPECT_EQ(all[failed + 2].rfind("  FTP Data IP/Port     = 127.0.0.1 / ", 0), 0u) << all[failed + 2];
  EXPECT_EQ(log.texts(LogColor::Red).back(), "Upload complete with 1 error(s).");
  EXPECT_FALSE(log.contains("the connection was lost"));  // a refusal is not retried
  // Taken out so that the helper checks the eleven pages that should have arrived.
  made.erase("p105.html");
  expectWholeAndPublished(made);
  EXPECT_EQ(rows()["p105.html"].existing, 0);
  EXPECT_FALSE(onServer("p105.html"));
}

TEST_F(SimultaneousUploadsTest, LimitTakesTheSameRowsAsOneConnection) {
  auto made = pages(25);
  orphan("p103-gone.html", 99);  // within the first ten in key order
  WriteFileBytes(serverRoot_ / "p103-gone.html", "old");
  serveWith(4);

  // The limit is applied in key order before the work is split. "p103-gone.html" sorts just before
  // "p103.html", because "-" comes before ".", so the first ten rows are that deletion and p100 to
  // p108. Of 26 rows 16 are skipped.
  PublishSummary s = publish(kPublishNextLimit);

  EXPECT_EQ(s.processed, 10);
  EXPECT_EQ(s.sent, 9);
  EXPECT_EQ(s.deleted, 1);
  EXPECT_EQ(s.skipped, 16);
  EXPECT_FALSE(onServer("p103-gone.html"));
  auto r = rows();
  int i = 0;
  for (const auto& [name, text] : made) {
    bool sent = i++ < 9;  // p100 ... p108
    EXPECT_EQ(onServer(name), sent) << name;
    EXPECT_EQ(r[name].existing != 0, sent) << name;
  }
  std::vector<std::string> plain = plainLines();
  EXPECT_EQ(plain[plain.size() - 2], "16 record(s) skipped.");
  EXPECT_EQ(plain.back(), "Upload complete.");
  // The deletion is fourth in key order but still the last step, because uploads go first.
  EXPECT_EQ(progress.steps.back(), (RecordingProgress::Step{10, 10, "p103-gone.html"}));
}

TEST_F(SimultaneousUploadsTest, CancelLeavesEveryRowTrueAndTheRestSkipped) {
  auto made = pages(30);
  serveWith(3);
  std::atomic<bool> cancel{false};
  // Raises the flag before the line is passed on, so the stop is already set when the announcement
  // of p106.html reaches the inner log.
  struct CancelOnLine : Log {
    Log& inner;
    std::atomic<bool>& flag;
    CancelOnLine(Log& i, std::atomic<bool>& f) : inner(i), flag(f) {}
    void line(LogColor c, const std::string& t) override {
      if (t == "...Uploading p106.html") flag = true;
      inner.line(c, t);
    }
    void clear() override {}
  } cancelling(log, cancel);
  JobContext job{cancelling, status, prompt, clock};
  job.cancel = &cancel;

  PublishSummary s = PublishBlog(blog(), kPublishToWebLimit, job);

  // p106.html is the seventh page, so at least seven were started. How many more were under way on
  // the other connections varies, so the test gives bounds and checks that the totals agree.
  EXPECT_GE(s.processed, 7);
  EXPECT_LT(s.processed, 30);
  EXPECT_EQ(s.processed + s.skipped, 30);
  EXPECT_EQ(countLines("...Uploading "), s.processed);
  EXPECT_TRUE(log.contains(std::to_string(s.skipped) + " record(s) skipped."));
  // The files under way when the stop came are finished, not cut short.
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(s.sent, s.processed);
  EXPECT_TRUE(log.contains("Stopped: " + std::to_string(s.sent) + " files sent, " +
                           std::to_string(s.skipped) + " left for the next run."));
  int publishedRows = 0;
  // Looks from the table to the server: a row marked as published must have its whole page there,
  // whatever moment the stop came.
  for (const auto& [name, row] : rows()) {
    if (row.existing == 0) continue;
    ++publishedRows;
    EXPECT_TRUE(serverFile(name) == made[name]) << name << " says published but is not whole";
  }
  EXPECT_EQ(publishedRows, s.sent);
}

TEST_F(SimultaneousUploadsTest, ServerThatAllowsFewerConnectionsGetsWhatItAllows) {
  auto made = pages(10);
  serveWith(4, {.maxConnections = 2});

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(s.sent, 10);
  EXPECT_TRUE(log.contains("Logon failed (connection 3 of 4); going on with 2 connections."));
  EXPECT_FALSE(log.contains("(connection 4 of 4)"));  // no use asking again
  EXPECT_TRUE(log.texts(LogColor::Red).empty());
  // Both allowed connections really sent files, so the refused third one did not stop the work on
  // the others.
  EXPECT_EQ(commands("STOR ").size(), 2u);
  EXPECT_EQ(plainLines().back(), "Upload complete.");
  expectWholeAndPublished(made);
}

TEST_F(SimultaneousUploadsTest, ValuesOutsideTheRangeAreTakenAsTheNearestEnd) {
  struct Case {
    int value;
    std::size_t logons;
  };
  // 0 and below are automatic: 9 files carry two connections.
  const Case cases[] = {{0, 2}, {-5, 2}, {1, 1}, {12, 8}};
  pages(9);
  serve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Makes all nine pages new again, since the number of connections also depends on how much
    // there is to send.
    RawDb(blog()).exec("UPDATE tblPages SET PageCRCExisting = 0");
    blog().options().SimultaneousUploads = c.value;

    PublishSummary s = publish();

    EXPECT_EQ(s.sent, 9);
    EXPECT_EQ(commands("USER ").size(), c.logons);
  }
}

// Several connections send files in batches: each file to its temporary name, then the
// sizes asked together, then the whole ones renamed together. A file that arrived short
// is a red line, never renamed over the published page, and goes again alone.
TEST_F(SimultaneousUploadsTest, BatchChecksEverySizeBeforeItRenamesAndSendsAShortFileAgain) {
  auto made = pages(12);
  const std::string old = "<p>as published</p>", fresh(267689, 'f');
  changedPage("cut.html", fresh);
  WriteFileBytes(serverRoot_ / "cut.html", old);
  serveWith(2, {.cutStore = "cut.html", .cutTimes = 1});

  PublishSummary s = publish();

  EXPECT_EQ(s.errors, 0) << log.joined();
  // The twelve pages and cut.html, which counts once although it was sent twice.
  EXPECT_EQ(s.sent, 13);
  EXPECT_TRUE(log.contains("...cut.html arrived short on the server: The server holds 133844 of "
                           "267689 bytes."))
      << log.joined();
  EXPECT_TRUE(log.contains("...cut.html is sent again (retry 1 of 3)."));
  EXPECT_EQ(serverFile("cut.html"), fresh);
  EXPECT_EQ(rows()["cut.html"], published(fresh));
  expectWholeAndPublished(made);
  // Adds up over all connections, because the retry may run on a different one from the first
  // attempt.
  std::size_t renamesOfCut = 0;
  for (const auto& [tag, said] : commands("RNTO /cut.html")) renamesOfCut += said.size();
  EXPECT_EQ(renamesOfCut, 1u);  // only the whole one
  // The sizes of a batch went in one write: on some connection a SIZE follows a SIZE
  // before any reply came in between.
  bool together = false;
  // Keeps the last line seen on each connection. Replies are in the log too, so two SIZE lines in
  // a row on one connection mean that no reply came between them.
  std::map<std::string, std::string> previous;
  for (const std::string& t : log.texts(LogColor::Blue)) {
    const std::size_t eq = t.find(" = ");
    if (t.rfind("  FTP", 0) != 0 || eq == std::string::npos) continue;
    const std::string tag = t.substr(5, eq - 5), said = t.substr(eq + 3);
    if (said.rfind("SIZE ", 0) == 0 && previous[tag].rfind("SIZE ", 0) == 0) together = true;
    previous[tag] = said;
  }
  EXPECT_TRUE(together);
}

// The round trip the log-on measured reaches the rule: replies held back 40 ms are a
// far network, on which automatic opens the most connections the files carry.
class AutomaticUploadsTest : public SimultaneousUploadsTest {
 protected:
  // Publishes the given number of files with the automatic setting and checks the connections
  // opened, the line that explains the choice, and that each page arrived.
  void expectConnections(int files, std::size_t logons) {
    auto made = pages(files);
    serveWith(kAutomaticSimultaneousUploads, {.replyDelayMs = 40});

    PublishSummary s = publish();

    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.sent, files);
    EXPECT_EQ(commands("USER ").size(), logons);
    const std::string said = "Simultaneous Uploads is automatic: " + std::to_string(logons) +
                             (logons == 1 ? " connection" : " connections") + " for " +
                             std::to_string(files) + " files at a round trip of ";
    std::string line;
    // The line is found by its fixed beginning; the measured time after it differs from run to
    // run.
    for (const std::string& t : log.texts())
      if (t.rfind(said, 0) == 0) line = t;
    // Fatal, because the next line cuts the text at that beginning and would throw on an empty
    // string.
    ASSERT_FALSE(line.empty()) << log.joined();
    // Replies are held back 40 ms, so a measured time below that would mean the delay was not part
    // of the measurement. Reading the number stops at the unit after it.
    EXPECT_GE(std::stod(line.substr(said.size())), 40.0) << line;
    expectWholeAndPublished(made);
  }
};

TEST_F(AutomaticUploadsTest, FarNetworkGetsTheMostConnections) { expectConnections(40, 8); }

// The network is as slow as in the test above, so the smaller number comes from the ten files
// alone.
TEST_F(AutomaticUploadsTest, FewFilesGetFewerConnections) { expectConnections(10, 2); }

TEST_F(SimultaneousUploadsTest, NoMoreConnectionsThanFilesToSend) {
  pages(2);
  // A deletion does not call for another connection: with two files to send, eight allowed
  // connections become two.
  orphan("gone.html", 0);
  serveWith(8);

  PublishSummary s = publish();

  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(s.deleted, 1);
  EXPECT_EQ(commands("USER ").size(), 2u);
  EXPECT_TRUE(log.contains("(connection 2 of 2)"));
}

TEST_F(SimultaneousUploadsTest, DeletionCapIsAskedBeforeTheLogOnAndNoSendsNoDele) {
  pages(2);
  for (const char* name : {"a.html", "b.html", "c.html"}) {
    orphan(name, 55);
    WriteFileBytes(serverRoot_ / name, "old");
  }
  // Brings the published rows to four, the three orphans and this page. The two new pages are not
  // published yet and do not count, hence "3 files of 4" in the question.
  publishedPage("z.html", "kept");
  serveWith(2);
  prompt.no();

  PublishSummary s = publish();

  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(prompt.questions[0],
            "This run would delete 3 files from the server (of 4 published). Delete them?");
  // Directly after the opening line, so the question was settled before the log-on.
  EXPECT_EQ(log.texts()[1],
            "Deleting nothing this time: 3 files stay on the server and in the page table.");
  // Refusing the deletions does not end the run: both new pages go out, and the three orphans are
  // counted as skipped and keep their rows for a later run.
  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(s.skipped, 3);
  EXPECT_FALSE(saidStarting("DELE"));
  for (const char* name : {"a.html", "b.html", "c.html"}) {
    EXPECT_EQ(serverFile(name), "old");
    EXPECT_EQ(rows()[name], (RowState{55, 0}));
  }
  std::vector<std::string> plain = plainLines();
  EXPECT_EQ(plain[plain.size() - 2], "3 record(s) skipped.");
  EXPECT_EQ(plain.back(), "Upload complete.");
}

}  // namespace
}  // namespace lark::test

namespace lark::test {
namespace {

// Published to a folder, then switched to the server: the server holds nothing yet, and
// a run that believed the page table would send nothing there.
class SwitchToFtpTest : public FtpPublishTest {
 protected:
  void publishedToAFolder() {
    newPage("index.html", "<p>home</p>");
    newPage("pic.png", kPicture);
    blog().options().PublishingLocation = 1;
    blog().options().FileCopyDestination = (dir_ / "folder").string();
    // Fatal for this helper only; the calling test still runs on after a failure here.
    ASSERT_EQ(publish().sent, 2);
    ASSERT_TRUE(prompt.questions.empty());
    // Published to the folder once, no longer made.
    RawDb(blog()).exec(
        "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal) "
        "VALUES ('gone.html', 4242, 0, 0)");
    // Also switches the publishing location from folder to FTP, so the next run goes to the
    // server.
    serve();
  }
};

TEST_F(SwitchToFtpTest, YesSendsEverySiteFileToTheServer) {
  publishedToAFolder();
  WriteFileBytes(serverRoot_ / "gone.html", "not the blog's to delete here");
  prompt.yes();

  PublishSummary s = publish();

  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_NE(prompt.questions[0].find("ftp://127.0.0.1:" + port() + "/"), std::string::npos)
      << prompt.questions[0];
  // Both rows said published, but for the folder. Agreeing to the new place clears that, so both
  // files are sent.
  EXPECT_EQ(s.sent, 2);
  EXPECT_EQ(s.errors, 0);
  EXPECT_EQ(serverFile("index.html"), "<p>home</p>");
  EXPECT_EQ(serverFile("pic.png"), kPicture);
  EXPECT_EQ(serverFile("gone.html"), "not the blog's to delete here");
  EXPECT_FALSE(saidStarting("DELE"));
  // The row of gone.html is dropped without a DELE, because the blog never put that file on this
  // server.
  EXPECT_EQ(rows(), (std::map<std::string, RowState>{{"index.html", published("<p>home</p>")},
                                                     {"pic.png", published(kPicture)}}));
  // Another target folder on the same server is another place again.
  blog().options().FtpTargetDirectory = "site";
  prompt.no();
  s = publish();
  // The questions add up over both runs: one for the server and one for the folder.
  EXPECT_EQ(prompt.questions.size(), 2u);
  EXPECT_FALSE(s.walked);
  EXPECT_FALSE(onServer("site"));
}

TEST_F(SwitchToFtpTest, NoLogsOnToNothing) {
  publishedToAFolder();
  const auto before = rows();
  prompt.no();

  PublishSummary s = publish();

  EXPECT_FALSE(s.walked);
  // The question comes before the log-on, so a refusal leaves the server without even a user name.
  EXPECT_FALSE(saidStarting("USER"));
  EXPECT_FALSE(onServer("index.html"));
  // Refusing must leave the published values as they were, because they still describe the folder,
  // which remains the remembered place.
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(log.texts(LogColor::Red).back(), "Nothing was published: the new place was not confirmed.");
}

}  // namespace
}  // namespace lark::test
