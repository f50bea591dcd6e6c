/*
 * Has the zip program pack a staged folder, then works on the archive's bytes in memory. Patching
 * must come before LocalHeaderOffsets, which recognises only the "WQ" signature and gives an empty
 * map for a plain ZIP.
 */
#include "tests/support/update_archive.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

// Lowest byte first, as ZIP stores numbers: 01 02 00 00 gives 0x0201. The caller must make sure
// that four bytes exist at this offset.
uint32_t Read32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

uint16_t Read16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Runs zip in `folder` without a shell, so that no name is ever interpreted.
void RunZip(const fs::path& folder, const fs::path& archive) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    // -X: no extra attributes; -D: no folder entries; -Z deflate: every member deflated.
    execl("/usr/bin/zip", "zip", "-q", "-X", "-D", "-r", "-Z", "deflate", archive.c_str(), ".",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the parent's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("zip failed");
}

}  // namespace

bool HaveZipTool() { return fs::exists("/usr/bin/zip"); }

std::string ZipFiles(const fs::path& work, const std::map<std::string, std::string>& files) {
  const fs::path staging = work / "zip-staging";
  fs::remove_all(staging);
  fs::create_directories(staging);
  for (const auto& [name, bytes] : files) {
    fs::create_directories((staging / name).parent_path());
    WriteFileBytes(staging / name, bytes);
  }
  const fs::path archive = work / "made.zip";
  // zip adds to an archive that already exists, so one from an earlier call would bring its old
  // members along.
  fs::remove(archive);
  RunZip(staging, archive);
  fs::remove_all(staging);
  return ReadFileBytes(archive);
}

std::string PatchToUpdateArchive(std::string zip) {
  std::size_t at = 0;
  while (at + 30 <= zip.size() && zip.compare(at, 4, "PK\x03\x04", 4) == 0) {
    zip[at] = 'W';
    zip[at + 1] = 'Q';
    // Skips the fixed 30 bytes, the name, the extra field and the compressed data: a 5-byte name,
    // no extra field and 20 data bytes move on by 55. The central directory has another signature
    // and ends the walk.
    at += 30 + Read16(zip, at + 26) + Read16(zip, at + 28) + Read32(zip, at + 18);
  }
  return zip;
}

std::string RenameMember(std::string archive, const std::string& from, const std::string& to) {
  // Equal lengths keep the offsets and length fields stored in the archive valid.
  if (from.size() != to.size()) throw std::runtime_error("renames keep the length");
  bool found = false;
  for (std::size_t at = archive.find(from); at != std::string::npos; at = archive.find(from, at + to.size())) {
    archive.replace(at, from.size(), to);
    found = true;
  }
  if (!found) throw std::runtime_error("no member " + from);
  return archive;
}

std::map<std::string, std::size_t> LocalHeaderOffsets(const std::string& archive) {
  std::map<std::string, std::size_t> offsets;
  std::size_t at = 0;
  while (at + 30 <= archive.size() && archive.compare(at, 4, "WQ\x03\x04", 4) == 0) {
    offsets[archive.substr(at + 30, Read16(archive, at + 26))] = at;
    at += 30 + Read16(archive, at + 26) + Read16(archive, at + 28) + Read32(archive, at + 18);
  }
  return offsets;
}

}  // namespace lark::test
