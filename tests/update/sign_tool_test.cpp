// wrenpost-sign as the release process runs it: a key pair, a signature the program
// accepts, and a version file the program reads as complete and matching.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "store/crc32.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_archive.h"
#include "update/digest.h"
#include "update/signature.h"
#include "update/version_file.h"
#include "updater/zip_file.h"

namespace lark {
namespace {

// Runs the tool with arguments that hold no shell characters; returns its exit status
// and what it printed.
std::pair<int, std::string> Sign(const std::string& arguments) {
  const std::string command = std::string(LARK_BIN_DIR) + "/wrenpost-sign " + arguments;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SignTool, KeyPairSignatureAndVersionFile) {
  test::TempDir dir;
  const std::string archive = std::string("WQ\x03\x04", 4) + std::string(1000, 'a');
  test::WriteFileBytes(dir / "u.dat", archive);
  const std::string key = (dir / "release.key").string();

  const auto [keygen, publicKey] = Sign("keygen " + key);
  ASSERT_EQ(keygen, 0);
  EXPECT_EQ(Sign("public " + key).second, publicKey);
  ASSERT_EQ(Sign("sign " + key + " " + (dir / "u.dat").string() + " 10 " + (dir / "u.sig").string()).first, 0);
  const std::string signature = test::ReadFileBytes(dir / "u.sig");
  EXPECT_TRUE(VerifySignature(publicKey, SignedUpdateBytes(10, archive), signature));
  // The signature is of this archive as the release of level 10, nothing else.
  EXPECT_FALSE(VerifySignature(publicKey, SignedUpdateBytes(10, archive + "x"), signature));
  EXPECT_FALSE(VerifySignature(publicKey, SignedUpdateBytes(11, archive), signature));
  EXPECT_FALSE(VerifySignature(publicKey, archive, signature));

  const auto [version, text] = Sign("version " + (dir / "u.dat").string() + " 10");
  ASSERT_EQ(version, 0);
  const VersionFields fields = ReadVersionFile(text);
  EXPECT_TRUE(VersionFileComplete(fields));
  EXPECT_EQ(fields[1], "10");
  EXPECT_EQ(fields[4], std::to_string(std::llabs(static_cast<long long>(CalculateCRC32String(archive)))));
  EXPECT_EQ(fields[5], Md5Hex(archive));

  for (const std::string& bad : std::vector<std::string>{
           "", "sign " + key, "sign " + key + " " + (dir / "u.dat").string() + " " + (dir / "u.sig").string(), "keygen",
           "version " + (dir / "u.dat").string()})
    EXPECT_EQ(Sign(bad + " 2>/dev/null").first, 2) << bad;
  EXPECT_EQ(Sign("public " + (dir / "missing.key").string() + " 2>/dev/null").first, 1);
}

// The release road of the README, one command per step: zip -r, patch, sign, version;
// the program's own reader then finds every file with its mode.
TEST(SignTool, PatchTurnsAZipFileIntoAnUpdateArchive) {
  if (!test::HaveZipTool()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  test::TempDir dir;
  const std::string zip = test::ZipFilesWith(test::ZipTool::InfoZip, dir.path(),
                                             {{"wrenpost", std::string(500, 'p')}, {"help/topic.txt", "help"}},
                                             {{"wrenpost", 0755}, {"help/topic.txt", 0644}});
  test::WriteFileBytes(dir / "release.zip", zip);
  ASSERT_EQ(Sign("patch " + (dir / "release.zip").string() + " " + (dir / "u.dat").string()).first, 0);
  TZipFile archive;
  archive.LoadFromFile(dir / "u.dat");
  std::map<std::string, uint32_t> modes;
  for (int i = 0; i < archive.Count(); ++i) modes[archive.Name(i)] = archive.UnixMode(i) & 0777;
  EXPECT_EQ(modes, (std::map<std::string, uint32_t>{{"help/", 0755}, {"help/topic.txt", 0644}, {"wrenpost", 0755}}));
  // Not a ZIP file, or one patched already: refused, nothing written.
  for (const std::string& input : {(dir / "u.dat").string(), (dir / "release.key.missing").string()}) {
    EXPECT_NE(Sign("patch " + input + " " + (dir / "again.dat").string() + " 2>/dev/null").first, 0) << input;
    EXPECT_FALSE(std::filesystem::exists(dir / "again.dat"));
  }
}

}  // namespace
}  // namespace lark
