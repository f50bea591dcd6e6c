#include "updater/zip_directory.h"

#include "updater/zip_bytes.h"

namespace lark::zip {

namespace {

constexpr char kEnd[4] = {'P', 'K', 0x05, 0x06};
constexpr char kZip64End[4] = {'P', 'K', 0x06, 0x06};
constexpr char kZip64Locator[4] = {'P', 'K', 0x06, 0x07};
constexpr char kCentral[4] = {'P', 'K', 0x01, 0x02};
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr unsigned kUnixHost = 3;

// The end record is the last one whose comment reaches exactly to the end of the file.
std::size_t FindEnd(const std::string& b) {
  if (b.size() < kEndSize) return std::string::npos;
  const std::size_t lowest = b.size() - kEndSize > kLongestComment ? b.size() - kEndSize - kLongestComment : 0;
  for (std::size_t at = b.size() - kEndSize + 1; at-- > lowest;)
    if (HasSignature(b, at, kEnd) && at + kEndSize + Read16(b, at + 20) == b.size()) return at;
  return std::string::npos;
}

}  // namespace

std::map<std::size_t, DirectoryEntry> ReadCentralDirectory(const std::string& b) {
  std::map<std::size_t, DirectoryEntry> entries;
  const std::size_t end = FindEnd(b);
  if (end == std::string::npos) return entries;
  uint64_t count = Read16(b, end + 10);
  uint64_t size = Read32(b, end + 12);
  uint64_t offset = Read32(b, end + 16);
  std::size_t directoryEnd = end;
  if (count == 0xFFFF || size == kZip64Marker || offset == kZip64Marker) {
    // Zip64: the locator right before the end record, the Zip64 end record before it.
    if (end < kLocatorSize + kZip64EndSize || !HasSignature(b, end - kLocatorSize, kZip64Locator)) return entries;
    const std::size_t zip64End = end - kLocatorSize - kZip64EndSize;
    if (!HasSignature(b, zip64End, kZip64End)) return entries;
    count = Read64(b, zip64End + 32);
    size = Read64(b, zip64End + 40);
    offset = Read64(b, zip64End + 48);
    directoryEnd = zip64End;
  }
  if (size > directoryEnd || offset > directoryEnd - size) return entries;
  const std::size_t start = directoryEnd - static_cast<std::size_t>(size);
  const std::size_t shift = start - static_cast<std::size_t>(offset);
  std::size_t at = start;
  for (uint64_t i = 0; i < count; ++i) {
    if (directoryEnd - at < kCentralSize || !HasSignature(b, at, kCentral)) return {};
    const unsigned host = Read16(b, at + 4) >> 8;
    DirectoryEntry e;
    e.crc = Read32(b, at + 16);
    e.compressed = Read32(b, at + 20);
    e.uncompressed = Read32(b, at + 24);
    const std::size_t nameLength = Read16(b, at + 28);
    const std::size_t extraLength = Read16(b, at + 30);
    const std::size_t commentLength = Read16(b, at + 32);
    const uint32_t external = Read32(b, at + 38);
    uint64_t local = Read32(b, at + 42);
    if (directoryEnd - at - kCentralSize < nameLength + extraLength + commentLength) return {};
    Zip64Values wide;
    const bool wideUncompressed = e.uncompressed == kZip64Marker;
    const bool wideCompressed = e.compressed == kZip64Marker;
    const bool wideOffset = local == kZip64Marker;
    if (wideUncompressed || wideCompressed || wideOffset) {
      if (!ReadZip64Extra(b, at + kCentralSize + nameLength, extraLength, wideUncompressed, wideCompressed,
                          wideOffset, wide))
        return {};
      if (wideUncompressed) e.uncompressed = wide.uncompressed;
      if (wideCompressed) e.compressed = wide.compressed;
      if (wideOffset) local = wide.offset;
    }
    // Info-ZIP and Python write the host "Unix"; p7zip marks the Unix bits by 0x8000 in
    // the low (DOS) half instead.
    if (host == kUnixHost || (external & 0x8000u)) e.unixMode = external >> 16;
    if (local <= b.size() - shift) entries[static_cast<std::size_t>(local) + shift] = e;
    at += kCentralSize + nameLength + extraLength + commentLength;
  }
  return entries;
}

}  // namespace lark::zip
