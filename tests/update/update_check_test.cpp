// The update check against a real HTTP server on loopback: every answer the site can
// give, and what the check logs, asks and saves for each.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/errors.h"
#include "store/crc32.h"
#include "tests/support/fakes.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/signature.h"
#include "update/update_check.h"
#include "update/update_names.h"
#include "update/version_file.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Publishes a release into a folder, serves that folder over HTTP and runs the whole check against
// it, with log, prompt and progress recorded. The fixture holds the site folder, the program
// folder and a fresh key pair; publish fills the first, check downloads into the second. A test
// publishes before it checks, because the server hands out what lies in the folder. The table test
// goes through the site's answers one by one, and the later tests take installing, negative
// checksums, a dead server, bad numbers, progress and stopping.
const char kChecking[] = "Checking for Updates...";
const char kNewest[] = "You are running the newest version of Larkpage.";
const char kNewer[] = "A newer version of Larkpage is available. Downloading...";
const char kSorry[] = "Error downloading updates. Sorry.";
const char kBadSignature[] = "The signature of the update did not verify.";

// An archive of a few hundred bytes whose CRC-32, as the blog's checksum sees it, is
// negative or not, as asked: the version file lists the absolute value.
std::string ArchiveWithCrcSign(bool negative) {
  // Counts up until the checksum has the wanted sign, so the same archive comes out on every run.
  // The number in the text is what changes the checksum from one try to the next.
  for (int i = 0;; ++i) {
    const std::string bytes = "WQ\x03\x04 update archive " + std::to_string(i) + std::string(300, 'u');
    if ((CalculateCRC32String(bytes) < 0) == negative) return bytes;
  }
}

// Widened to 64 bits before the absolute value is taken, because the lowest 32-bit number has no
// positive counterpart in 32 bits. A checksum of -5 is listed as 5.
std::string Listed(const std::string& archive) {
  return std::to_string(std::llabs(static_cast<long long>(CalculateCRC32String(archive))));
}

// The bars make seven fields: the level is field 1, the checksum field 4, the digest field 5 and
// the end mark field 6. Tests pass a wrong value for one of them and leave the others right.
std::string VersionFile(int level, const std::string& crc, const std::string& md5, const std::string& end = "eof") {
  return "Larkpage 2.1|" + std::to_string(level) + "|x|y|" + crc + "|" + md5 + "|" + end;
}

class UpdateCheckTest : public ::testing::Test {
 public:  // the table's set-up steps reach in
  void SetUp() override {
    fs::create_directories(site.path());
    fs::create_directories(program.path());
    keys = GenerateSigningKeyPair();
  }
  // Puts a release on the site: archive, its signature (by `signer`, the test's key by
  // default, of the level the version file lists unless `signedLevel` says another) and
  // a version file listing it.
  void publish(const std::string& archive, const std::string& versionFile, std::string signer = {},
               long long signedLevel = -1) {
    if (signedLevel < 0) {
      try {
        signedLevel = WholeNumber(ReadVersionFile(versionFile)[1]);
      } catch (const LarkError&) {
        signedLevel = 0;
      }
    }
    test::WriteFileBytes(site / kUpdateArchiveName, archive);
    test::WriteFileBytes(site / kSignatureFileName,
                         SignBytes(signer.empty() ? keys.privateKey : signer, SignedUpdateBytes(signedLevel, archive)) +
                             "\n");
    test::WriteFileBytes(site / kVersionFileName, versionFile);
  }
  UpdateOutcome check(const std::string& siteAddress, const std::atomic<bool>* cancel = nullptr,
                      bool allowPlainHttp = true, bool installedByPackage = false) {
    UpdateSource source;
    source.installedByPackage = installedByPackage;
    source.site = siteAddress;
    source.publicKey = keys.publicKey;
    source.allowPlainHttp = allowPlainHttp;  // the test's servers on loopback have no certificate
    source.limits = limits;
    return CheckForUpdate(source, program.path(), log, prompt, [&](int64_t total, int percent) {
      std::lock_guard lock(mutex);
      progress.emplace_back(total, percent);
      seen.notify_all();
    }, cancel);
  }
  std::vector<std::string> lines() const {
    return log.texts();
  }
  fs::path saved() const { return program / kUpdateArchiveName; }

  TempDir site;
  TempDir program;
  SigningKeyPair keys;
  FetchLimits limits;
  test::RecordingLog log;
  test::ScriptedPrompt prompt;
  // Guards progress while a check is running on another thread; seen is signalled after each new
  // entry.
  std::mutex mutex;
  std::condition_variable seen;
  std::vector<std::pair<int64_t, int>> progress;
};

struct SiteCase {
  const char* what;
  // Fills the site folder before the server starts. It is handed the fixture because the rows are
  // built outside its methods.
  std::function<void(UpdateCheckTest&, const std::string& archive)> setUp;
  std::vector<std::string> flags;
  std::vector<std::string> lines;  // after "Checking for Updates..."; %s stands for the site
  bool asks;                       // "Install Updates?" comes
  bool saved;                      // the archive is in the program folder afterwards
};

TEST_F(UpdateCheckTest, EachAnswerOfTheSite) {
  const std::string archive = ArchiveWithCrcSign(false);
  const std::string md5 = Md5Hex(archive);
  const std::string crc = Listed(archive);
  auto release = [](int level, std::string crcText = {}, std::string md5Text = {}, std::string end = "eof") {
    return [=](UpdateCheckTest& t, const std::string& a) {
      t.publish(a, VersionFile(level, crcText.empty() ? Listed(a) : crcText, md5Text.empty() ? Md5Hex(a) : md5Text,
                               end));
    };
  };
  std::string upper = md5;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string failedVersion = "Error. Failed to retrieve version file information from %s";
  const std::string failedArchive = "Error. Failed to retrieve update file from %s";
  const std::string noEof = "Reason: the version file does not end with \"eof\"";

  const std::vector<SiteCase> cases = {
      {"level 9 is this release", release(9), {}, {kNewest}, false, false},
      {"level 10 is newer", release(10), {}, {kNewer}, true, true},
      {"upper-case digest", release(10, crc, upper), {}, {kNewer}, true, true},
      // Editors end the last line with a line break.
      {"eof then a line break", release(10, crc, md5, "eof\n"), {}, {kNewer}, true, true},
      {"eof then CR LF and blanks", release(10, crc, md5, "eof \t\r\n"), {}, {kNewer}, true, true},
      {"eof then more text", release(10, crc, md5, "eof\nmore"), {}, {failedVersion, noEof}, false, false},
      {"EOF in capitals", release(10, crc, md5, "EOF"), {}, {kNewer}, true, true},
      {"a 10-byte page in place of the version file",
       [](UpdateCheckTest& t, const std::string&) { test::WriteFileBytes(t.site / kVersionFileName, "Not found."); },
       {}, {failedVersion, noEof}, false, false},
      {"a short version file", [](UpdateCheckTest& t, const std::string&) {
         test::WriteFileBytes(t.site / kVersionFileName, "a|10|eof");
       }, {}, {failedVersion, "Reason: the server sent only 8 bytes"}, false, false},
      {"version file 404", release(10), {"--status", "/updater_200801.txt=404"}, {failedVersion, "Reason: HTTP status 404"},
       false, false},
      {"version file 500", release(10), {"--status", "/updater_200801.txt=500"}, {failedVersion, "Reason: HTTP status 500"},
       false, false},
      {"archive 404", release(10), {"--status", "/updater_200801.dat=404"},
       {kNewer, failedArchive, "Reason: HTTP status 404"}, false, false},
      {"archive of 9 bytes", [](UpdateCheckTest& t, const std::string&) {
         t.publish("WQ\x03\x04short", VersionFile(10, Listed("WQ\x03\x04short"), Md5Hex("WQ\x03\x04short")));
       }, {}, {kNewer, failedArchive, "Reason: the server sent only 9 bytes"}, false, false},
      // A verified archive that does not match its listing is not left for the updater.
      {"wrong checksum", release(10, "12345", md5), {}, {kNewer, kSorry}, false, false},
      {"wrong digest", release(10, crc, std::string(32, 'a')), {}, {kNewer, kSorry}, false, false},
      // The signature binds the level: an old release's archive listed as newer.
      {"signed as level 10, listed as 99",
       [](UpdateCheckTest& t, const std::string& a) { t.publish(a, VersionFile(99, Listed(a), Md5Hex(a)), {}, 10); },
       {}, {kNewer, kSorry, kBadSignature}, false, false},
      {"signed without a level",
       [](UpdateCheckTest& t, const std::string& a) {
         t.publish(a, VersionFile(10, Listed(a), Md5Hex(a)));
         test::WriteFileBytes(t.site / kSignatureFileName, SignBytes(t.keys.privateKey, a));
       },
       {}, {kNewer, kSorry, kBadSignature}, false, false},
      // A few hundred bytes are expected; a site that sends kilobytes is not answering.
      {"a version file of 8 KB",
       [](UpdateCheckTest& t, const std::string& a) {
         t.publish(a, std::string(8000, 'L') + "|9|||" + Listed(a) + "|" + Md5Hex(a) + "|eof");
       },
       {}, {failedVersion, "Reason: the answer is larger than any update"}, false, false},
      {"signature missing", release(10), {"--status", "/updater_200801.sig=404"}, {kNewer, kSorry, kBadSignature},
       false, false},
      {"signed by another key",
       [](UpdateCheckTest& t, const std::string& a) {
         t.publish(a, VersionFile(10, Listed(a), Md5Hex(a)), GenerateSigningKeyPair().privateKey);
       },
       {}, {kNewer, kSorry, kBadSignature}, false, false},
      {"signature of other bytes",
       [](UpdateCheckTest& t, const std::string& a) {
         t.publish(a, VersionFile(10, Listed(a), Md5Hex(a)));
         test::WriteFileBytes(t.site / kSignatureFileName, SignBytes(t.keys.privateKey, a + "x"));
       },
       {}, {kNewer, kSorry, kBadSignature}, false, false},
      {"archive without Content-Length", release(10), {"--no-length", "/updater_200801.dat"}, {kNewer}, true, true},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site.path());
    fs::create_directories(site.path());
    fs::remove(saved());
    log.lines.clear();
    prompt.questions.clear();
    prompt.no();
    c.setUp(*this, archive);
    test::HttpTestServer server(site.path(), c.flags);
    EXPECT_EQ(check(server.site()), UpdateOutcome::Ended);  // answered No
    std::vector<std::string> expected = {kChecking};
    for (std::string line : c.lines) {
      if (const auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, server.site());
      expected.push_back(line);
    }
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(prompt.questions, c.asks ? std::vector<std::string>{"Install Updates?"} : std::vector<std::string>{});
    EXPECT_EQ(fs::exists(saved()), c.saved);
    if (c.saved) {
      EXPECT_EQ(test::ReadFileBytes(saved()), archive);
    }
  }
}

TEST_F(UpdateCheckTest, YesToInstallLeavesTheVerifiedArchiveForTheUpdater) {
  const std::string archive = ArchiveWithCrcSign(false);
  publish(archive, VersionFile(10, Listed(archive), Md5Hex(archive)));
  // Shows that an existing file under the archive's name does not stop the download and is
  // replaced as a whole, not appended to.
  test::WriteFileBytes(saved(), "an older archive that the new one replaces");
  test::HttpTestServer server(site.path());
  prompt.yes();
  EXPECT_EQ(check(server.site()), UpdateOutcome::Install);
  EXPECT_EQ(test::ReadFileBytes(saved()), archive);
  // Only the archive: no temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(program.path()), fs::directory_iterator()), 1);
}

// A copy installed by a package leaves its files to the package manager: the check says
// what is there and downloads nothing, asks nothing, saves nothing.
TEST_F(UpdateCheckTest, APackagedCopyOnlyReportsANewerRelease) {
  const std::string archive = ArchiveWithCrcSign(false);
  test::HttpTestServer server(site.path());
  for (int level : {kOwnUpdateLevel, kOwnUpdateLevel + 1}) {
    publish(archive, VersionFile(level, Listed(archive), Md5Hex(archive)));
    log.lines.clear();
    EXPECT_EQ(check(server.site(), nullptr, true, true), UpdateOutcome::Ended);
    std::vector<std::string> expected{kChecking};
    if (level > kOwnUpdateLevel) {
      expected.push_back("A newer version of Larkpage is available: Larkpage 2.1.");
      expected.push_back("This copy of Larkpage was installed by a package; updates come through the package manager.");
    } else {
      expected.push_back(kNewest);
    }
    EXPECT_EQ(lines(), expected);
    EXPECT_FALSE(fs::exists(saved()));
  }
  EXPECT_TRUE(prompt.questions.empty());
}

// A checksum above 2147483647 as an unsigned number is listed by the absolute value of
// its signed form; the unsigned form does not match.
TEST_F(UpdateCheckTest, ANegativeChecksumIsListedByItsAbsoluteValue) {
  const std::string archive = ArchiveWithCrcSign(true);
  // The same 32 bits read without a sign: -1 would become 4294967295, while the version file lists
  // 1.
  const uint32_t unsignedCrc = static_cast<uint32_t>(CalculateCRC32String(archive));
  ASSERT_GT(unsignedCrc, 2147483647u);
  struct Case {
    std::string listed;
    UpdateOutcome outcome;
  };
  for (const Case& c : {Case{Listed(archive), UpdateOutcome::Install},
                        Case{std::to_string(unsignedCrc), UpdateOutcome::Ended}}) {
    SCOPED_TRACE(c.listed);
    publish(archive, VersionFile(10, c.listed, Md5Hex(archive)));
    test::HttpTestServer server(site.path());
    // Yes in both rounds, so Ended in the second comes from the mismatch and not from the answer.
    prompt.yes();
    EXPECT_EQ(check(server.site()), c.outcome);
  }
}

TEST_F(UpdateCheckTest, AGoneServerFailsTheVersionFile) {
  test::HttpTestServer server(site.path());
  const std::string address = server.site();
  server.stop();
  EXPECT_EQ(check(address), UpdateOutcome::Ended);
  const std::vector<std::string> said = lines();
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[1], "Error. Failed to retrieve version file information from " + address);
  // The network's own reason, in red under it.
  EXPECT_EQ(log.texts(LogColor::Red), std::vector<std::string>{said[2]});
  EXPECT_EQ(said[2].rfind("Reason: ", 0), 0u) << said[2];
  EXPECT_NE(said[2].find("onnect"), std::string::npos) << said[2];
}

TEST_F(UpdateCheckTest, AFieldThatIsNotANumberStopsTheCheckWithTheConversionError) {
  const std::string archive = ArchiveWithCrcSign(false);
  struct Case {
    std::string version;
    std::string message;
  };
  for (const Case& c : {Case{"Larkpage|ten|x|y|1|2|eof", "'ten' is not a valid integer value"},
                        // What the server sent is shown shortened, control characters as '?'.
                        Case{"Larkpage|1\x1b[2J\r\n" + std::string(100, '9') + "|x|y|1|2|eof",
                             "'1?[2J??" + std::string(33, '9') + "...' is not a valid integer value"},
                        Case{VersionFile(10, "12a", Md5Hex(archive)), "'12a' is not a valid integer value"}}) {
    SCOPED_TRACE(c.version);
    publish(archive, c.version);
    test::HttpTestServer server(site.path());
    try {
      check(server.site());
      ADD_FAILURE() << "no error";
    } catch (const LarkError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST_F(UpdateCheckTest, ProgressRisesByOnePerByteWithoutAnnouncedSize) {
  const std::string archive = ArchiveWithCrcSign(false);
  publish(archive, VersionFile(10, Listed(archive), Md5Hex(archive)));
  test::HttpTestServer server(site.path(), {"--no-length", "/updater_200801.dat"});
  prompt.no();
  check(server.site());
  // The version file's blocks come first and end at its size; the archive's total
  // starts again from 0.
  const auto versionSize = static_cast<int64_t>(test::ReadFileBytes(site / kVersionFileName).size());
  auto start = std::find_if(progress.begin(), progress.end(), [&](const auto& p) { return p.first == versionSize; });
  ASSERT_NE(start, progress.end());
  // ... and the complete version file fills the bar once.
  while (start != progress.end() && start->first == versionSize) ++start;
  ASSERT_NE(start, progress.end());
  EXPECT_EQ(progress.back(), (std::pair<int64_t, int>(static_cast<int64_t>(archive.size()), 100)));
  for (auto it = start; it != progress.end(); ++it) EXPECT_EQ(it->second, std::min<int64_t>(it->first, 100)) << it->first;
}

TEST_F(UpdateCheckTest, StoppingASlowDownloadEndsItWithoutQuestionOrArchive) {
  // The extra 2000 bytes keep the slow download going long enough for the stop to arrive in the
  // middle of it.
  const std::string archive = ArchiveWithCrcSign(false) + std::string(2000, 's');
  publish(archive, VersionFile(10, Listed(archive), Md5Hex(archive)));
  test::HttpTestServer server(site.path(), {"--slow", "/updater_200801.dat"});
  std::atomic<bool> cancel{false};
  // Starts as the wrong answer, so that Ended can only come from the finished check.
  UpdateOutcome outcome = UpdateOutcome::Install;
  std::thread job([&] { outcome = check(server.site(), &cancel); });
  {
    // Wait until part of the archive has come in (the version file is shorter than 100).
    std::unique_lock lock(mutex);
    // The version file has at most 67 bytes here (20 up to the checksum, 10 digits, a bar, 32 for
    // the digest, a bar and eof), so a total of 100 is reached by the archive alone.
    seen.wait(lock, [&] { return !progress.empty() && progress.back().first >= 100; });
  }
  // Set after the lock is released. The callback needs the mutex for each block, so holding it
  // through the join could block both threads for good.
  cancel = true;
  job.join();
  EXPECT_EQ(outcome, UpdateOutcome::Ended);
  EXPECT_EQ(lines(), (std::vector<std::string>{kChecking, kNewer}));
  EXPECT_TRUE(prompt.questions.empty());
  EXPECT_FALSE(fs::exists(saved()));
  // Read without the lock because the job has been joined. A total below the archive's size shows
  // that the download broke off early.
  EXPECT_LT(progress.back().first, static_cast<int64_t>(archive.size()));
}

TEST_F(UpdateCheckTest, APlainHttpSiteIsRefusedUnlessTheSettingAllowsIt) {
  const std::string archive = ArchiveWithCrcSign(false);
  publish(archive, VersionFile(10, Listed(archive), Md5Hex(archive)));
  TempDir records;
  const fs::path agents = records / "agents";
  test::HttpTestServer server(site.path(), {"--agents", agents.string()});
  EXPECT_EQ(check(server.site(), nullptr, false), UpdateOutcome::Ended);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1].rfind("Error. The update site " + server.site() + " is not an https:// address", 0), 0u)
      << lines()[1];
  EXPECT_FALSE(fs::exists(agents)) << "a request was made";
  EXPECT_FALSE(fs::exists(saved()));
}

// Every request names the program and its version, and a complete download fills the
// bar even when the server announced its size.
TEST_F(UpdateCheckTest, RequestsSayWhoAsksAndTheBarEndsFull) {
  const std::string archive = ArchiveWithCrcSign(false);
  publish(archive, VersionFile(10, Listed(archive), Md5Hex(archive)));
  TempDir records;
  test::HttpTestServer server(site.path(), {"--agents", (records / "agents").string()});
  prompt.no();
  check(server.site());
  ASSERT_EQ(UserAgent().rfind("Larkpage/", 0), 0u);
  ASSERT_GT(UserAgent().size(), 9u);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(UserAgent()[9]))) << UserAgent();
  EXPECT_EQ(test::ReadFileBytes(records / "agents"), UserAgent() + "\n" + UserAgent() + "\n" + UserAgent() + "\n");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), (std::pair<int64_t, int>(static_cast<int64_t>(archive.size()), 100)));
}

// A server that sends a byte now and then is never stalled, yet the check ends within
// its overall limit instead of waiting for the whole drip.
TEST_F(UpdateCheckTest, ADripFeedingServerMeetsTheOverallTimeLimit) {
  const std::string archive = ArchiveWithCrcSign(false);
  publish(archive, std::string(300, 'L') + "|9|||1|2|eof");  // 30 s of drip
  test::HttpTestServer server(site.path(), {"--drip", "/updater_200801.txt"});
  limits.totalSeconds = 2;
  limits.stallSeconds = 60;
  EXPECT_EQ(check(server.site()), UpdateOutcome::Ended);
  const auto said = lines();
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], kChecking);
  EXPECT_EQ(said[1], "Error. Failed to retrieve version file information from " + server.site());
  // The reason names the time that ran out.
  EXPECT_EQ(said[2].rfind("Reason: Operation timed out", 0), 0u) << said[2];
}

}  // namespace
}  // namespace lark
