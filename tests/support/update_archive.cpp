/*
 * Packs named byte strings into a ZIP by running a real zip or 7z, and edits archives as plain
 * byte strings. ZipFilesWith lays the files out in a staging folder, CommandFor gives the
 * arguments and Run executes them there. PatchToUpdateArchive finds the local headers through
 * ListedOffsets, while LocalHeaderOffsets walks from header to header and needs an archive that is
 * already patched. The edits keep the archive's length, so the offsets recorded inside it stay
 * true.
 */
#include "tests/support/update_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

// Little-endian: the highest byte is taken first and shifted up, so the bytes 34 12 (hex) give
// 0x1234. The cast stops a byte above 0x7F from being sign-extended, and at() throws when the
// field runs past the end.
uint64_t ReadLe(const std::string& b, std::size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

uint16_t Read16(const std::string& b, std::size_t at) { return static_cast<uint16_t>(ReadLe(b, at, 2)); }
uint32_t Read32(const std::string& b, std::size_t at) { return static_cast<uint32_t>(ReadLe(b, at, 4)); }

struct Command {
  std::vector<std::string> args;
  bool toPipe = false;  // the archive comes on standard output, through a pipe
};

Command CommandFor(ZipTool tool, const fs::path& archive) {
  const std::string a = archive.string();
  switch (tool) {
    case ZipTool::InfoZipNoFolders:
      return {{"/usr/bin/zip", "-q", "-X", "-D", "-r", "-Z", "deflate", a, "."}};
    case ZipTool::InfoZip:
      return {{"/usr/bin/zip", "-q", "-r", a, "."}};
    case ZipTool::InfoZipStreamed:
      return {{"/usr/bin/zip", "-q", "-r", "-", "."}, true};
    case ZipTool::InfoZipZip64:
      return {{"/usr/bin/zip", "-q", "-r", "-fz", a, "."}};
    case ZipTool::InfoZipBzip2:
      return {{"/usr/bin/zip", "-q", "-r", "-Z", "bzip2", a, "."}};
    case ZipTool::SevenZip:
      return {{"/usr/bin/7z", "a", "-bd", "-bso0", "-tzip", "-r", a, "."}};
    case ZipTool::SevenZipDeflate64:
      return {{"/usr/bin/7z", "a", "-bd", "-bso0", "-tzip", "-mm=Deflate64", "-r", a, "."}};
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  throw std::logic_error("unknown tool");
}

// Runs the tool in `folder` without a shell, so that no name is ever interpreted.
void Run(const Command& command, const fs::path& folder, const fs::path& archive) {
  int out = -1;
  if (command.toPipe) {
    // The parent writes the file itself, so the tool sees only a pipe, in which it cannot seek
    // back to fill in sizes.
    out = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot create " + archive.string());
  }
  int pipeFds[2] = {-1, -1};
  if (command.toPipe && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child leaves by _exit, so it runs none of the test program's exit handlers. 126 and 127
    // both reach the parent as a failed tool.
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (command.toPipe) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    // execv wants a null-terminated array of pointers; these point into command.args, which
    // outlives the call.
    std::vector<char*> argv;
    for (const std::string& s : command.args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end must be closed first, or read would never report the end.
  // The pipe is drained before waitpid because a tool blocked on a full pipe would never exit.
  if (command.toPipe) {
    ::close(pipeFds[1]);
    char buffer[8192];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      if (::write(out, buffer, static_cast<std::size_t>(n)) != n) throw std::runtime_error("write failed");
    ::close(pipeFds[0]);
    ::close(out);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command.args[0] + " failed");
}

// The offsets of the local headers, from the central directory (Zip64 end record too).
std::vector<std::size_t> ListedOffsets(const std::string& zip) {
  // Searched from the back, as the end record follows the members and the directory.
  const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) throw std::runtime_error("no end record");
  uint64_t count = Read16(zip, end + 10);
  uint64_t offset = Read32(zip, end + 16);
  // These marker values mean that the real numbers are 8-byte fields in the Zip64 end record,
  // which stands before the ordinary one; hence the search backwards from end.
  if (count == 0xFFFF || offset == 0xFFFFFFFFu) {
    const std::size_t zip64 = zip.rfind(std::string("PK\x06\x06", 4), end);
    count = ReadLe(zip, zip64 + 32, 8);
    offset = ReadLe(zip, zip64 + 48, 8);
  }
  std::vector<std::size_t> offsets;
  std::size_t at = offset;
  for (uint64_t i = 0; i < count; ++i) {
    if (zip.compare(at, 4, "PK\x01\x02", 4) != 0) throw std::runtime_error("damaged directory");
    uint64_t local = Read32(zip, at + 42);
    const std::size_t nameLength = Read16(zip, at + 28);
    const std::size_t extraLength = Read16(zip, at + 30);
    if (local == 0xFFFFFFFFu) {
      // Zip64 extra: the sizes first where they are marked, then the offset.
      std::size_t p = at + 46 + nameLength;
      const std::size_t stop = p + extraLength;
      while (p + 4 <= stop && Read16(zip, p) != 1) p += 4 + Read16(zip, p + 2);
      // Steps over the extra field's 4-byte id and length. With both sizes marked the offset is at
      // p + 20, with neither at p + 4.
      std::size_t value = p + 4;
      if (Read32(zip, at + 24) == 0xFFFFFFFFu) value += 8;
      if (Read32(zip, at + 20) == 0xFFFFFFFFu) value += 8;
      local = ReadLe(zip, value, 8);
    }
    offsets.push_back(static_cast<std::size_t>(local));
    // A directory entry is 46 fixed bytes, then name, extra field and comment: a 5-byte name with
    // neither of the others moves on by 51.
    at += 46 + nameLength + extraLength + Read16(zip, at + 32);
  }
  return offsets;
}

}  // namespace

bool HaveZipTool() { return fs::exists("/usr/bin/zip"); }

const char* ToolName(ZipTool tool) {
  switch (tool) {
    case ZipTool::InfoZipNoFolders:
      return "zip -D";
    case ZipTool::InfoZip:
      return "zip -r";
    case ZipTool::InfoZipStreamed:
      return "zip -r - . | (streamed)";
    case ZipTool::InfoZipZip64:
      return "zip -fz (Zip64)";
    case ZipTool::InfoZipBzip2:
      return "zip -Z bzip2";
    case ZipTool::SevenZip:
      return "7z a -tzip";
    case ZipTool::SevenZipDeflate64:
      return "7z a -tzip -mm=Deflate64";
  }
  return "?";
}

bool HaveTool(ZipTool tool) {
  return fs::exists(tool == ZipTool::SevenZip || tool == ZipTool::SevenZipDeflate64 ? "/usr/bin/7z" : "/usr/bin/zip");
}

std::string ZipFilesWith(ZipTool tool, const fs::path& work, const std::map<std::string, std::string>& files,
                         const std::map<std::string, mode_t>& modes) {
  const fs::path staging = work / "zip-staging";
  // Files left by an earlier call in the same work folder would otherwise be packed too.
  fs::remove_all(staging);
  fs::create_directories(staging);
  for (const auto& [name, bytes] : files) {
    fs::create_directories((staging / name).parent_path());
    WriteFileBytes(staging / name, bytes);
    const auto mode = modes.find(name);
    ::chmod((staging / name).c_str(), mode == modes.end() ? 0644 : mode->second);
  }
  // Kept beside the staging folder, so the archive does not pack itself. The tool runs inside
  // staging, so work should be an absolute path.
  const fs::path archive = work / "made.zip";
  // Both tools add to an archive that already exists, so an old one must go first.
  fs::remove(archive);
  Run(CommandFor(tool, archive), staging, archive);
  fs::remove_all(staging);
  return ReadFileBytes(archive);
}

std::string ZipFiles(const fs::path& work, const std::map<std::string, std::string>& files) {
  return ZipFilesWith(ZipTool::InfoZipNoFolders, work, files);
}

std::string PatchToUpdateArchive(std::string zip) {
  for (std::size_t at : ListedOffsets(zip)) {
    // Checked before writing, so a wrong offset throws instead of damaging a member's data.
    if (zip.compare(at, 4, "PK\x03\x04", 4) != 0) throw std::runtime_error("no local header where listed");
    zip[at] = 'W';
    zip[at + 1] = 'Q';
  }
  return zip;
}

std::string RenameMember(std::string archive, const std::string& from, const std::string& to) {
  // Another length would shift everything after the name and break the recorded lengths and
  // offsets.
  if (from.size() != to.size()) throw std::runtime_error("renames keep the length");
  bool found = false;
  // The search goes on after the replacement, so it ends even when `to` contains `from`. It covers
  // all bytes, member data included, so `from` should be distinctive.
  for (std::size_t at = archive.find(from); at != std::string::npos; at = archive.find(from, at + to.size())) {
    archive.replace(at, from.size(), to);
    found = true;
  }
  if (!found) throw std::runtime_error("no member " + from);
  return archive;
}

std::string SetUnixMode(std::string archive, const std::string& name, uint32_t mode) {
  for (std::size_t at = archive.find("PK\x01\x02"); at != std::string::npos; at = archive.find("PK\x01\x02", at + 4)) {
    // The whole name has to match: "sub" does not find "sub/a".
    if (archive.compare(at + 46, Read16(archive, at + 28), name) != 0 || Read16(archive, at + 28) != name.size())
      continue;
    archive[at + 5] = mode == 0 ? 0 : 3;  // the host: FAT, or Unix
    // The Unix mode is the upper half of the external attributes. A link's 0120777 is 0xA1FF, so
    // the four bytes become 00 00 FF A1.
    const uint32_t external = mode << 16;
    for (int i = 0; i < 4; ++i) archive[at + 38 + static_cast<std::size_t>(i)] = static_cast<char>(external >> (8 * i));
    return archive;
  }
  throw std::runtime_error("no directory entry " + name);
}

std::map<std::string, std::size_t> LocalHeaderOffsets(const std::string& archive) {
  std::map<std::string, std::size_t> offsets;
  std::size_t at = 0;
  // Ends at the first signature that is not "WQ", normally the central directory's.
  while (at + 30 <= archive.size() && archive.compare(at, 4, "WQ\x03\x04", 4) == 0) {
    offsets[archive.substr(at + 30, Read16(archive, at + 26))] = at;
    // The step relies on the compressed size in the local header, so sizes left to data
    // descriptors do not work here. A 5-byte name, no extra field and 7 data bytes lead 42 bytes
    // on.
    at += 30 + Read16(archive, at + 26) + Read16(archive, at + 28) + Read32(archive, at + 18);
  }
  return offsets;
}

}  // namespace lark::test
