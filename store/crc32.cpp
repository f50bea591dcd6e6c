#include "store/crc32.h"

#include <libdeflate.h>

#include <fstream>
#include <iterator>
#include <string>

namespace lark {

// The register is pre- and post-inverted by the library. Starting it from the complement
// of 0 and complementing its result undoes both, which gives this variant at the
// library's speed (libdeflate's carry-less multiply, several times zlib's on the pages of
// a generation run).
int32_t CalculateCRC32Bytes(const void* data, std::size_t size) {
  const uint32_t reg = libdeflate_crc32(0xFFFFFFFFu, data, size);
  return static_cast<int32_t>(~reg);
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
