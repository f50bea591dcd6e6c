#include "store/crc32.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace lark {

// zlib's crc32 pre- and post-inverts its register. Starting it from the complement of
// 0 and complementing its result undoes both, which gives this variant at zlib's speed.
int32_t CalculateCRC32Bytes(const void* data, std::size_t size) {
  uLong reg = 0xFFFFFFFFul;
  const auto* p = static_cast<const Bytef*>(data);
  while (size > 0) {
    uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    reg = crc32(reg, p, chunk);
    p += chunk;
    size -= chunk;
  }
  uint32_t result = static_cast<uint32_t>(~reg & 0xFFFFFFFFul);
  return static_cast<int32_t>(result);
}

int32_t CalculateCRC32String(std::string_view text) {
  if (text.empty()) return 0;
  return CalculateCRC32Bytes(text.data(), text.size());
}

int32_t CalculateCRC32File(const std::filesystem::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return 0;
    return CalculateCRC32String(bytes);
  } catch (...) {
    return 0;
  }
}

}  // namespace lark
