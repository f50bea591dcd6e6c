// Where the password key lives and which key files are used at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/errors.h"
#include "store/password_vault.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link is examined itself instead of its target. The mask 07777 keeps
// the special bits too, so an unexpected one would fail the comparison.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(PasswordVault, KeyLivesInTheUsersConfigurationFolderOrNowhere) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string key;
  };
  // An absolute XDG_CONFIG_HOME wins. Unset, empty or relative, it gives way to .config under
  // HOME, and when HOME is no absolute path either the result is an empty path.
  const Case cases[] = {
      {"/x/cfg", "/home/ann", "/x/cfg/larkpage/password.key"},
      {std::nullopt, "/home/ann", "/home/ann/.config/larkpage/password.key"},
      {"", "/home/ann", "/home/ann/.config/larkpage/password.key"},
      {"relative/cfg", "/home/ann", "/home/ann/.config/larkpage/password.key"},
      {std::nullopt, std::nullopt, ""},
      {"", "", ""},
      {"relative/cfg", "relative-home", ""},
  };
  test::ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt), home("HOME", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " | " + c.home.value_or("(unset)"));
    xdg.set(c.xdg);
    home.set(c.home);
    EXPECT_EQ(PasswordVault::DefaultKeyPath(), fs::path(c.key));
  }
}

TEST(PasswordVault, WithoutAFolderNothingIsProtectedAndNothingWritten) {
  test::TempDir dir;
  // Points the temporary folder at an empty one, so a key written there as a fallback would be
  // caught by the last check.
  test::ScopedEnv tmp("TMPDIR", dir.path().string());
  PasswordVault vault{fs::path()};
  try {
    vault.Protect("secret");
    ADD_FAILURE() << "protected without a key";
  } catch (const LarkError& e) {
    EXPECT_STREQ(e.what(),
                 "The FTP password cannot be stored: neither XDG_CONFIG_HOME nor HOME names a "
                 "private folder for the password key.");
  }
  std::string why;
  // The prefix makes this count as protected text, so it needs the key and is refused with the
  // reason. The unprefixed text below is returned as it stands, key or no key.
  EXPECT_EQ(vault.Reveal("lpvault1:" + std::string(40, 'A'), &why), std::nullopt);
  EXPECT_EQ(why, "neither XDG_CONFIG_HOME nor HOME names a private folder for the password key");
  EXPECT_EQ(vault.Reveal("plain from an earlier file"), "plain from an earlier file");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The key is made private and whole, and a key file that is not (readable by others, a
// link, cut short, gone) is refused with the reason, never used and never replaced.
TEST(PasswordVault, OnlyAPrivateKeyFileOfTheUsersOwnIsUsed) {
  test::TempDir dir;
  const fs::path folder = dir / "cfg" / "larkpage";
  const fs::path key = folder / "password.key";
  PasswordVault vault(key);
  // The first Protect creates the folder and the key; the checks that follow look at what it made.
  const std::string sealed = vault.Protect("hunter2");
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(fs::file_size(key), 32u);
  // One entry means that no temporary file was left beside the key.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  const std::string keyBytes = test::ReadFileBytes(key);
  const std::string name = "the password key " + key.string();

  // The cases share one key, so mend has to undo exactly what spoil did before the next case runs.
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    std::string reason;
  };
  const Case cases[] = {
      {"readable by the group", [&] { fs::permissions(key, fs::perms(0640)); },
       [&] { fs::permissions(key, fs::perms(0600)); },
       name + " can be read or changed by other users (mode 0640), so it is not used; make it "
              "private with: chmod 600 " + key.string()},
      {"readable by everyone", [&] { fs::permissions(key, fs::perms(0604)); },
       [&] { fs::permissions(key, fs::perms(0600)); },
       name + " can be read or changed by other users (mode 0604), so it is not used; make it "
              "private with: chmod 600 " + key.string()},
      {"a link to a key elsewhere",
       [&] {
         // The link leads to the genuine key with its mode unchanged, so being a link is the sole
         // ground for refusal.
         fs::rename(key, dir / "elsewhere.key");
         fs::create_symlink(dir / "elsewhere.key", key);
       },
       [&] {
         fs::remove(key);
         fs::rename(dir / "elsewhere.key", key);
       },
       name + " is a symbolic link, not a plain file"},
      {"cut short", [&] { test::WriteFileBytes(key, keyBytes.substr(0, 31)); },
       [&] { test::WriteFileBytes(key, keyBytes); }, name + " is damaged"},
      {"gone", [&] { fs::rename(key, dir / "away.key"); },
       [&] { fs::rename(dir / "away.key", key); }, name + " is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    std::string why;
    EXPECT_EQ(vault.Reveal(sealed, &why), std::nullopt);
    EXPECT_EQ(why, c.reason);
    // symlink_status does not follow the link, so the link case counts as present. The missing key
    // is left out because Protect creates a key where none exists, as it did at the start.
    if (fs::exists(fs::symlink_status(key))) {
      try {
        vault.Protect("another");
        ADD_FAILURE() << "protected with a key that is not private";
      } catch (const LarkError& e) {
        EXPECT_EQ(e.what(), "The FTP password cannot be stored: " + c.reason + ".");
      }
    }
    c.mend();
    // The old text opens again and the bytes are the same, so the refused file was neither
    // rewritten nor replaced.
    EXPECT_EQ(vault.Reveal(sealed), "hunter2");
    EXPECT_EQ(test::ReadFileBytes(key), keyBytes);
  }
  // One extra character spoils the text even with a good key, and the reason pointer may be null.
  EXPECT_EQ(vault.Reveal(sealed + "x", nullptr), std::nullopt);
}

}  // namespace
}  // namespace lark
