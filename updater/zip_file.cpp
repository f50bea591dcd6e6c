#include "updater/zip_file.h"

#include <zlib.h>

#include "base/safe_name.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace lark {

namespace {

constexpr char kLocalSignature[4] = {'W', 'Q', 0x03, 0x04};
constexpr std::size_t kLocalHeaderSize = 30;
// Deflate cannot expand a byte into more than 1032 (258 bytes for every 2 bits); a
// header that claims more than that, plus a little for tiny streams, is lying.
constexpr uint64_t kMostDeflateRatio = 1032;
constexpr uint64_t kSmallStreamAllowance = 1024;
// Bit 3 of the flags: the sizes follow the data instead of sitting in the header.
constexpr uint16_t kDataDescriptorFlag = 0x0008;
constexpr uint16_t kStored = 0;

uint16_t Read16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

uint32_t Read32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(Read16(b, at)) | (static_cast<uint32_t>(Read16(b, at + 2)) << 16);
}

bool HasSignature(const std::string& b, std::size_t at, const char (&signature)[4]) {
  return at + 4 <= b.size() && b.compare(at, 4, signature, 4) == 0;
}

bool StartsDirectory(const std::string& b, std::size_t at) {
  static constexpr char kCentral[4] = {'P', 'K', 0x01, 0x02};
  static constexpr char kEnd[4] = {'P', 'K', 0x05, 0x06};
  return HasSignature(b, at, kCentral) || HasSignature(b, at, kEnd);
}

[[noreturn]] void Damaged(const std::string& why) { throw ZipFileError("The update archive is damaged: " + why); }

// Raw deflate (negative window bits) reads exactly the stream that the zlib header
// 0x78 0x9C would announce. Stops at `limit` bytes out; what comes out is returned.
std::string Inflate(const char* data, std::size_t size, std::size_t limit) {
  std::string out;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw ZipFileError("Cannot start inflating the update archive.");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  stream.avail_in = static_cast<uInt>(size);
  char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK && out.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - out.size());
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = static_cast<uInt>(want);
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, want - stream.avail_out);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data ran out
  }
  inflateEnd(&stream);
  return out;
}

}  // namespace

// The name goes into an error box: a control character in it must not cut or break it.
EZipFileCRCError::EZipFileCRCError(const std::string& name)
    : ZipFileError("CRC Error in \"" + PrintableName(name) + "\".") {}

void TZipFile::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ZipFileError("Cannot open the update archive " + path.string() + ".");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ZipFileError("Cannot read the update archive " + path.string() + ".");
  LoadFromBytes(std::move(bytes));
}

void TZipFile::LoadFromBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  members_.clear();
  // The first local header is looked for four bytes at a time from the start.
  std::size_t at = 0;
  while (at + 4 <= bytes_.size() && !HasSignature(bytes_, at, kLocalSignature)) at += 4;
  while (HasSignature(bytes_, at, kLocalSignature)) {
    if (bytes_.size() - at < kLocalHeaderSize) Damaged("a member header is cut short");
    Member m;
    const uint16_t flags = Read16(bytes_, at + 6);
    m.method = Read16(bytes_, at + 8);
    m.crc = Read32(bytes_, at + 14);
    const uint32_t compressed = Read32(bytes_, at + 18);
    m.uncompressedSize = Read32(bytes_, at + 22);
    const std::size_t nameLength = Read16(bytes_, at + 26);
    const std::size_t extraLength = Read16(bytes_, at + 28);
    std::size_t next = at + kLocalHeaderSize;
    if (bytes_.size() - next < nameLength + extraLength) Damaged("a member name runs past the end of the file");
    m.name = bytes_.substr(next, nameLength);
    next += nameLength + extraLength;
    if (flags & kDataDescriptorFlag) Damaged("member \"" + m.name + "\" keeps its sizes after its data");
    if (bytes_.size() - next < compressed) Damaged("member \"" + m.name + "\" runs past the end of the file");
    const uint64_t most =
        m.method == kStored ? compressed : uint64_t{compressed} * kMostDeflateRatio + kSmallStreamAllowance;
    if (m.uncompressedSize > most)
      Damaged("member \"" + m.name + "\" claims " + std::to_string(m.uncompressedSize) +
              " bytes, more than its data can hold");
    m.dataOffset = next;
    m.dataSize = compressed;
    members_.push_back(std::move(m));
    at = next + compressed;
  }
  // The members are followed by the central directory; anything else means the file
  // was cut or its headers lie.
  if (!members_.empty() && !StartsDirectory(bytes_, at)) Damaged("no directory follows the last member");
}

const TZipFile::Member& TZipFile::member(int index) const {
  if (index < 0 || index >= Count()) throw ZipFileError("Index out of range.");
  return members_[static_cast<std::size_t>(index)];
}

const std::string& TZipFile::Name(int index) const { return member(index).name; }

std::string TZipFile::Content(int index) const {
  const Member& m = member(index);
  const char* data = bytes_.data() + m.dataOffset;
  std::string content;
  if (m.method == kStored) {
    if (m.dataSize == m.uncompressedSize) content.assign(data, m.dataSize);
  } else {
    content = Inflate(data, m.dataSize, m.uncompressedSize);
  }
  // Fewer bytes than the header says give no content at all; the CRC then tells.
  if (content.size() != m.uncompressedSize) content.clear();
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                          static_cast<uInt>(content.size()));
  if (crc != m.crc) throw EZipFileCRCError(m.name);
  return content;
}

}  // namespace lark
