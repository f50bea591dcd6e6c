#include "updater/zip_file.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/safe_name.h"
#include "updater/zip_bytes.h"
#include "updater/zip_directory.h"

namespace lark {

using zip::HasSignature;
using zip::Read16;
using zip::Read32;

namespace {

constexpr char kLocalSignature[4] = {'W', 'Q', 0x03, 0x04};
constexpr char kDescriptorSignature[4] = {'P', 'K', 0x07, 0x08};
constexpr std::size_t kLocalHeaderSize = 30;
// Deflate cannot expand a byte into more than 1032 (258 bytes for every 2 bits); a
// header that claims more than that, plus a little for tiny streams, is lying.
constexpr uint64_t kMostDeflateRatio = 1032;
constexpr uint64_t kSmallStreamAllowance = 1024;
// Bit 0: encrypted. Bit 3: the sizes and CRC follow the data instead of sitting in the
// header.
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint16_t kDataDescriptorFlag = 0x0008;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

bool StartsDirectory(const std::string& b, std::size_t at) {
  static constexpr char kCentral[4] = {'P', 'K', 0x01, 0x02};
  static constexpr char kEnd[4] = {'P', 'K', 0x05, 0x06};
  return HasSignature(b, at, kCentral) || HasSignature(b, at, kEnd);
}

bool StartsMemberOrDirectory(const std::string& b, std::size_t at) {
  return HasSignature(b, at, kLocalSignature) || StartsDirectory(b, at);
}

[[noreturn]] void Damaged(const std::string& why) { throw ZipFileError("The update archive is damaged: " + why); }

std::string Quoted(const std::string& name) { return "\"" + PrintableName(name) + "\""; }

std::string MethodName(uint16_t method) {
  switch (method) {
    case 1: return "Shrink";
    case 6: return "Implode";
    case 9: return "Deflate64";
    case 12: return "BZIP2";
    case 14: return "LZMA";
    case 93: return "Zstandard";
    case 95: return "XZ";
    case 98: return "PPMd";
    case 99: return "AES encryption";
    default: return "method " + std::to_string(method);
  }
}

// The data descriptor after a streamed member: an optional signature, the CRC and the
// two sizes, of 4 bytes each or of 8 in a Zip64 archive. Its length is the one after
// which the next member or the directory starts.
std::size_t DescriptorLength(const std::string& b, std::size_t at) {
  const std::size_t signature = HasSignature(b, at, kDescriptorSignature) ? 4 : 0;
  for (std::size_t sizes : {8u, 16u}) {
    const std::size_t length = signature + 4 + sizes;
    if (b.size() - at >= length && StartsMemberOrDirectory(b, at + length)) return length;
  }
  return std::string::npos;
}

// Raw deflate (negative window bits) reads exactly the stream that the zlib header
// 0x78 0x9C would announce. Stops at `limit` bytes out; what comes out is returned.
std::string Inflate(const char* data, std::size_t size, std::size_t limit) {
  std::string out;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw ZipFileError("Cannot start inflating the update archive.");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  int result = Z_OK;
  std::size_t fed = 0;
  char chunk[16384];
  while (result == Z_OK && out.size() < limit) {
    if (stream.avail_in == 0 && fed < size) {
      const std::size_t piece = std::min<std::size_t>(size - fed, 1u << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + fed));
      stream.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    const std::size_t want = std::min(sizeof chunk, limit - out.size());
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = static_cast<uInt>(want);
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, want - stream.avail_out);
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && fed == size) break;  // the data ran out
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
  const std::map<std::size_t, zip::DirectoryEntry> directory = zip::ReadCentralDirectory(bytes_);
  // The first local header is looked for four bytes at a time from the start.
  std::size_t at = 0;
  while (at + 4 <= bytes_.size() && !HasSignature(bytes_, at, kLocalSignature)) at += 4;
  while (HasSignature(bytes_, at, kLocalSignature)) {
    if (bytes_.size() - at < kLocalHeaderSize) Damaged("a member header is cut short");
    Member m;
    m.flags = Read16(bytes_, at + 6);
    m.method = Read16(bytes_, at + 8);
    m.crc = Read32(bytes_, at + 14);
    uint64_t compressed = Read32(bytes_, at + 18);
    m.uncompressedSize = Read32(bytes_, at + 22);
    const std::size_t nameLength = Read16(bytes_, at + 26);
    const std::size_t extraLength = Read16(bytes_, at + 28);
    std::size_t next = at + kLocalHeaderSize;
    if (bytes_.size() - next < nameLength + extraLength) Damaged("a member name runs past the end of the file");
    m.name = bytes_.substr(next, nameLength);
    const auto listed = directory.find(at);
    if (listed != directory.end()) m.unixMode = listed->second.unixMode;
    const bool streamed = m.flags & kDataDescriptorFlag;
    if (streamed) {
      // The header holds zeros; only the directory knows where the data ends.
      if (listed == directory.end()) Damaged("member " + Quoted(m.name) + " keeps its sizes after its data");
      m.crc = listed->second.crc;
      compressed = listed->second.compressed;
      m.uncompressedSize = listed->second.uncompressed;
    } else if (compressed == zip::kZip64Marker || m.uncompressedSize == zip::kZip64Marker) {
      zip::Zip64Values wide;
      if (!zip::ReadZip64Extra(bytes_, next + nameLength, extraLength, m.uncompressedSize == zip::kZip64Marker,
                               compressed == zip::kZip64Marker, false, wide))
        Damaged("member " + Quoted(m.name) + " lacks its Zip64 sizes");
      if (m.uncompressedSize == zip::kZip64Marker) m.uncompressedSize = wide.uncompressed;
      if (compressed == zip::kZip64Marker) compressed = wide.compressed;
    }
    next += nameLength + extraLength;
    if (bytes_.size() - next < compressed) Damaged("member " + Quoted(m.name) + " runs past the end of the file");
    const uint64_t most =
        m.method == kStored ? compressed : compressed * kMostDeflateRatio + kSmallStreamAllowance;
    if (m.uncompressedSize > most)
      Damaged("member " + Quoted(m.name) + " claims " + std::to_string(m.uncompressedSize) +
              " bytes, more than its data can hold");
    m.dataOffset = next;
    m.dataSize = static_cast<std::size_t>(compressed);
    at = next + m.dataSize;
    if (streamed) {
      const std::size_t descriptor = DescriptorLength(bytes_, at);
      if (descriptor == std::string::npos) Damaged("member " + Quoted(m.name) + " has no proper data descriptor");
      at += descriptor;
    }
    members_.push_back(std::move(m));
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

bool TZipFile::IsFolder(int index) const {
  const std::string& name = member(index).name;
  return !name.empty() && name.back() == '/';
}

uint32_t TZipFile::UnixMode(int index) const { return member(index).unixMode; }

std::string TZipFile::Content(int index) const {
  const Member& m = member(index);
  if (m.flags & kEncryptedFlag) throw ZipFileError("The update member " + Quoted(m.name) + " is encrypted.");
  if (m.method != kStored && m.method != kDeflated)
    throw ZipFileError("The update member " + Quoted(m.name) + " is compressed with " + MethodName(m.method) +
                       ", which the updater cannot unpack (only deflate and stored).");
  const char* data = bytes_.data() + m.dataOffset;
  std::string content;
  if (m.method == kStored) {
    if (m.dataSize == m.uncompressedSize) content.assign(data, m.dataSize);
  } else {
    content = Inflate(data, m.dataSize, static_cast<std::size_t>(m.uncompressedSize));
  }
  // Fewer bytes than the header says give no content at all; the CRC then tells.
  if (content.size() != m.uncompressedSize) content.clear();
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t done = 0; done < content.size();) {
    const std::size_t piece = std::min<std::size_t>(content.size() - done, 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(content.data() + done), static_cast<uInt>(piece));
    done += piece;
  }
  if (crc != m.crc) throw EZipFileCRCError(m.name);
  return content;
}

}  // namespace lark
