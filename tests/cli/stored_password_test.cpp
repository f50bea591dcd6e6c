// The FTP password kept in a blog file, met by an account that cannot open it (another
// user's configuration, a damaged, missing or unsafe key) and by one without a private
// configuration folder at all. A real FTP server on 127.0.0.1 shows what publishing
// does with it.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "store/output_folder.h"
#include "store/crc32.h"
#include "store/password_vault.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// The reason follows this text directly, so the tests append the expected reason and search for
// both as one string.
const char kUnreadable[] = "cannot be read on this account: ";

// The defaulted comparison covers both columns, which makes a single EXPECT_EQ of two rows the
// byte-for-byte check on the stored password.
struct PasswordRow {
  std::string value, memo;
  bool operator==(const PasswordRow&) const = default;
};

// The search moves on by one character after a match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    ++n;
  return n;
}

class StoredPasswordTest : public ::testing::Test {
 protected:
  // The order matters here: the server must run before the options are written, since they take
  // its port, and the blog must be built before the command line can store a password in it. The
  // password goes in through the command and not through the builder, so that it is protected with
  // the key under this test's own configuration folder.
  StoredPasswordTest() {
    fs::create_directories(home_ / "server");
    server_ = std::make_unique<test::FtpTestServer>(
        fs::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py", home_ / "server",
        test::FtpServerOptions{.user = "bob", .password = "s3cret"});
    test::BlogBuilder b(blog_, home_.path());
    // The checksum is taken from the same bytes that are written to the output folder below, so
    // the page record and its file agree.
    int32_t crc = CalculateCRC32String(kPage);
    b.page("index.html", 0, crc, crc);
    test::WriteFileBytes(OutputFolder(home_.path(), blog_) / "index.html", kPage);
    b.options([&](BlogOptionsRec& o) {
      o.PublishingLocation = 0;
      o.FtpSite = "127.0.0.1";
      o.FtpPort = std::to_string(server_->port());
      o.FtpUserid = "bob";
      o.FtpPassiveMode = 1;
      // With the conversation switched on, the tests can take the absence of "FTP = " in the
      // output as a sign that nothing was sent.
      o.ShowFtpConversation = 1;
    });
    b.build();
    test::CliResult set = cli({"options", blog_.string(), "505", "s3cret"});
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(set.rc, 0) << set.out << set.err;
    stored_ = row();
    EXPECT_TRUE(PasswordVault::IsProtected(stored_.memo));
  }

  test::CliResult cli(std::vector<std::string> args) {
    return test::RunCliIn(home_.path(), std::move(args));
  }
  // The database is opened for each call, so the row is the one the last command wrote. The "<no
  // row>" value keeps a missing row apart from a row whose columns are both empty, which is what
  // removing the password leaves.
  PasswordRow row() const {
    SQLite::Database db(blog_.string());
    SQLite::Statement q(db, "SELECT OptionValue, OptionMemo FROM tblOptions WHERE OptionKey = 505");
    if (!q.executeStep()) return {"<no row>", ""};
    return {q.getColumn(0).getString(), q.getColumn(1).getString()};
  }
  bool published() const { return fs::exists(home_ / "server" / "index.html"); }
  // Both steps are needed before another publishing run. A file left on the server would make
  // published() true before anything was sent, and the checksum set to 0 makes the page due for
  // upload again.
  void unpublish() {
    fs::remove(home_ / "server" / "index.html");
    SQLite::Database db(blog_.string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblPages SET PageCRCExisting = 0");
  }
  // This path stays the same when a test points config_ elsewhere, so it names the key that
  // protected stored_.
  fs::path key() const { return home_ / "config" / "larkpage" / "password.key"; }

  static constexpr const char* kPage = "<p>home</p>";
  // The members below build their paths from home_, so it has to be declared before them. Being
  // first, it is also destroyed last, after the server that works inside it.
  test::TempDir home_;
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (home_ / "config").string()};
  std::unique_ptr<test::FtpTestServer> server_;
  fs::path blog_ = home_ / "ftpblog.zdb";
  PasswordRow stored_;
};

// The stored password outlives every account that cannot open it: it is said once when
// the blog opens, saves keep it byte for byte, publishing stops before logging on, and
// once the key is mended the same stored password logs on again.
TEST_F(StoredPasswordTest, APasswordThisAccountCannotOpenIsKeptAndNeverSent) {
  // One case's spoil fills this and its mend writes it back. It stands outside the table because
  // both functions capture it by reference.
  std::string keyBytes;
  // A mend has to undo its spoil completely: the publishing run after it and the cases that follow
  // need the original key in its original place.
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
    std::string reason;
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"another user's configuration",
       [&] {
         config_.set((home_ / "other").string());
         // Protecting any text here gives the other folder a key of its own. Without it the reason
         // would be a missing key and not a different one.
         PasswordVault(home_ / "other" / "larkpage" / "password.key").Protect("theirs");
       },
       [&] { config_.set((home_ / "config").string()); },
       "it was protected with another key than this account's"},
      {"missing key", [&] { fs::rename(key(), key().string() + ".away"); },
       [&] { fs::rename(key().string() + ".away", key()); },
       "the password key " + key().string() + " is missing"},
      {"damaged key",
       [&] {
         // The full key is saved before its first five bytes take its place, so mend can restore
         // it exactly.
         keyBytes = test::ReadFileBytes(key());
         test::WriteFileBytes(key(), keyBytes.substr(0, 5));
       },
       [&] { test::WriteFileBytes(key(), keyBytes); },
       "the password key " + key().string() + " is damaged"},
      {"key that others can read", [&] { ASSERT_EQ(::chmod(key().c_str(), 0644), 0); },
       [&] { ASSERT_EQ(::chmod(key().c_str(), 0600), 0); },
       "the password key " + key().string() +
           " can be read or changed by other users (mode 0644), so it is not used; make it "
           "private with: chmod 600 " + key().string()},
      {"key of another user", [&] { ASSERT_EQ(::chown(key().c_str(), 65534, 65534), 0); },
       [&] { ASSERT_EQ(::chown(key().c_str(), ::geteuid(), ::getegid()), 0); },
       "the password key " + key().string() + " belongs to another user", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing a file's owner needs root. The case is passed over with continue because GTEST_SKIP
    // would end the whole test, later checks included.
    if (c.needsRoot && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": only root can give a file to another user\n";
      continue;
    }
    c.spoil();

    // Option 101 has nothing to do with the password. Saving it shows that writing the options
    // leaves row 505 alone, and that the warning appears once and not again for the save.
    test::CliResult save = cli({"options", blog_.string(), "101", "Renamed"});
    EXPECT_EQ(save.rc, 0) << save.err;
    EXPECT_EQ(Occurrences(save.out, kUnreadable), 1u) << save.out;
    EXPECT_NE(save.out.find(kUnreadable + c.reason), std::string::npos) << save.out;
    EXPECT_EQ(row(), stored_);
    std::string shown = cli({"options", blog_.string(), "505"}).out;
    // The placeholder is shown even though the password cannot be opened. The check looks at the
    // end of the output because the warning may stand before it.
    EXPECT_TRUE(shown.ends_with("\n(entered)\n")) << shown;

    test::CliResult publish = cli({"publish", blog_.string()});
    // Publishing fails with the same reason. Neither a failed logon nor any FTP traffic may
    // appear, as the run has to stop before it turns to the server.
    EXPECT_EQ(publish.rc, 1);
    EXPECT_NE(publish.out.find("Publishing using FTP\nThe FTP password stored in this blog " +
                               std::string(kUnreadable) + c.reason),
              std::string::npos)
        << publish.out;
    EXPECT_EQ(publish.out.find("Logon failed"), std::string::npos);
    EXPECT_EQ(publish.out.find("FTP = "), std::string::npos);  // nothing said to the server
    EXPECT_FALSE(published());
    EXPECT_EQ(row(), stored_);

    c.mend();
    // The row was just found equal to stored_, so success here means that the mended key opens the
    // old password and that nobody had to type it again. The clear text must not show in the
    // output either.
    test::CliResult again = cli({"publish", blog_.string()});
    EXPECT_EQ(again.rc, 0) << again.out;
    EXPECT_EQ(again.out.find(kUnreadable), std::string::npos);
    EXPECT_TRUE(published());
    EXPECT_EQ(again.out.find("s3cret"), std::string::npos);
    unpublish();
  }
}

TEST_F(StoredPasswordTest, ATypedPasswordReplacesOneThatCannotBeOpened) {
  // This folder holds no key yet, so storing a password has to create one there as well.
  config_.set((home_ / "other").string());

  test::CliResult set = cli({"options", blog_.string(), "505", "s3cret"});

  EXPECT_EQ(set.rc, 0) << set.err;
  // The same password was typed as before, yet the protected form differs because another key made
  // it. The publishing run below shows that this new form can be opened.
  EXPECT_NE(row().memo, stored_.memo);
  EXPECT_EQ(row().value, "(entered)");
  test::CliResult publish = cli({"publish", blog_.string()});
  EXPECT_EQ(publish.rc, 0) << publish.out;
  EXPECT_EQ(publish.out.find(kUnreadable), std::string::npos);
  EXPECT_TRUE(published());

  // An empty value given on purpose removes the password.
  config_.set((home_ / "config").string());
  EXPECT_EQ(cli({"options", blog_.string(), "505", ""}).rc, 0);
  // Removing the password empties both columns and keeps the row, since a deleted row would read
  // as "<no row>".
  EXPECT_EQ(row(), (PasswordRow{"", ""}));
}

// Without XDG_CONFIG_HOME and HOME there is no private folder for the key; a shared
// temporary folder would hand it to every user of the machine.
TEST_F(StoredPasswordTest, NoConfigurationFolderMeansNoKeyAnywhere) {
  // The temporary folder is moved into the test's own folder, so a key written there as a way out
  // would be found by the checks below.
  test::ScopedEnv tmp("TMPDIR", (home_ / "tmp").string());
  test::ScopedEnv noHome("HOME", std::nullopt);
  fs::create_directories(home_ / "tmp");
  // Unset, empty and relative values must all count as naming no folder. A relative one would
  // otherwise put the key wherever the program happened to be started.
  const char* const whereabouts[] = {nullptr, "", "relative/config"};
  for (const char* xdg : whereabouts) {
    SCOPED_TRACE(xdg ? xdg : "(unset)");
    // A null pointer has to become an empty optional here, because building a std::string from it
    // is undefined.
    config_.set(xdg ? std::optional<std::string>(xdg) : std::nullopt);

    test::CliResult set = cli({"options", blog_.string(), "505", "n3w"});

    EXPECT_EQ(set.rc, 1);
    EXPECT_NE(set.err.find("The FTP password cannot be stored: neither XDG_CONFIG_HOME nor HOME "
                           "names a private folder for the password key."),
              std::string::npos)
        << set.err;
    // The failed attempt must leave the earlier password in place and not clear it.
    EXPECT_EQ(row(), stored_);
    EXPECT_FALSE(fs::exists(home_ / "tmp" / "larkpage"));
    EXPECT_FALSE(fs::exists(home_ / "relative"));
    // A relative path could be resolved against the test's folder or the current one, so both
    // places are checked.
    EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
  }
}

}  // namespace
}  // namespace lark
