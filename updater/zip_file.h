// The update archive reader. The archive is a ZIP file whose local headers carry the
// signature "WQ" 0x03 0x04 instead of "PK" 0x03 0x04. The members are found by walking
// the local headers from the start; the central directory (standard signatures) adds
// what a local header may lack: the sizes of a member written as a stream (sizes in a
// data descriptor after the data) and the Unix mode that zip tools record there.
//
// Whatever the bytes say, the reader stays inside the file: every header, name and data
// range is checked against the bytes that are really there before it is used, and no
// buffer is sized by a header beyond what its data can inflate to.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lark {

// An archive that cannot be read, a member it cannot unpack, or a member index that does
// not exist.
class ZipFileError : public std::runtime_error {
 public:
  explicit ZipFileError(const std::string& message) : std::runtime_error(message) {}
};

// A member whose inflated content does not match its CRC-32.
class EZipFileCRCError : public ZipFileError {
 public:
  explicit EZipFileCRCError(const std::string& name);
};

class TZipFile {
 public:
  // Throws ZipFileError when the file cannot be read or its member headers are damaged.
  void LoadFromFile(const std::filesystem::path& path);
  void LoadFromBytes(std::string bytes);

  int Count() const { return static_cast<int>(members_.size()); }
  // Throws ZipFileError "Index out of range." for an index outside the members.
  const std::string& Name(int index) const;
  // The member's uncompressed bytes, CRC-checked (EZipFileCRCError on a mismatch). A
  // compression method other than stored or deflate is named in a ZipFileError.
  std::string Content(int index) const;
  // A folder entry, as `zip -r` and `7z a` write them: its name ends in a slash.
  bool IsFolder(int index) const;
  // The Unix mode (type and permission bits) the central directory records for the
  // member, or 0 when it records none (an archive made on another system).
  uint32_t UnixMode(int index) const;

 private:
  struct Member {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t uncompressedSize = 0;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
    uint32_t unixMode = 0;
  };
  const Member& member(int index) const;

  std::string bytes_;
  std::vector<Member> members_;
};

}  // namespace lark
