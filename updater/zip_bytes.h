// Little-endian fields of ZIP headers, read only where the caller has checked that the
// bytes are there.
#pragma once
#include <cstdint>
#include <string>

namespace lark::zip {

inline uint16_t Read16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

inline uint32_t Read32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(Read16(b, at)) | (static_cast<uint32_t>(Read16(b, at + 2)) << 16);
}

inline uint64_t Read64(const std::string& b, std::size_t at) {
  return static_cast<uint64_t>(Read32(b, at)) | (static_cast<uint64_t>(Read32(b, at + 4)) << 32);
}

inline bool HasSignature(const std::string& b, std::size_t at, const char (&signature)[4]) {
  return at <= b.size() && b.size() - at >= 4 && b.compare(at, 4, signature, 4) == 0;
}

// A 32-bit size or offset of this value says that the real one is in the Zip64 extra
// field; so does a 16-bit count of 0xFFFF in the end record.
inline constexpr uint32_t kZip64Marker = 0xFFFFFFFFu;
inline constexpr uint16_t kZip64ExtraId = 0x0001;

// The Zip64 values the extra field [at, at + size) holds, in their fixed order; each
// one is there only when its 32-bit field says so. Returns false when the field claims
// a value it does not hold.
struct Zip64Values {
  uint64_t uncompressed = 0, compressed = 0, offset = 0;
};
inline bool ReadZip64Extra(const std::string& b, std::size_t at, std::size_t size, bool wantUncompressed,
                           bool wantCompressed, bool wantOffset, Zip64Values& values) {
  const std::size_t end = at + size;
  while (end - at >= 4) {
    const uint16_t id = Read16(b, at);
    const std::size_t length = Read16(b, at + 2);
    at += 4;
    if (end - at < length) return false;
    if (id == kZip64ExtraId) {
      std::size_t p = at;
      const std::size_t stop = at + length;
      auto take = [&](bool wanted, uint64_t& into) {
        if (!wanted) return true;
        if (stop - p < 8) return false;
        into = Read64(b, p);
        p += 8;
        return true;
      };
      return take(wantUncompressed, values.uncompressed) && take(wantCompressed, values.compressed) &&
             take(wantOffset, values.offset);
    }
    at += length;
  }
  return !wantUncompressed && !wantCompressed && !wantOffset;
}

}  // namespace lark::zip
