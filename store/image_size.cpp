/*
 * Finds the pixel size of a JPEG, PNG or GIF from its leading structures, without decoding the
 * picture. Each of the three readers opens the path, checks the format's opening bytes and returns
 * a default ImageSize when the file cannot be opened, does not match or ends early.
 */
#include "store/image_size.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace lark {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::filesystem::path& path) {
  if (path.empty()) return nullptr;
  return File(std::fopen(path.c_str(), "rb"));
}

// Reads a big-endian 16-bit number; false at the end of the file.
bool ReadBig16(std::FILE* f, uint16_t& out) {
  int a = std::fgetc(f);
  if (a == EOF) return false;
  int b = std::fgetc(f);
  if (b == EOF) return false;
  out = static_cast<uint16_t>((a << 8) | b);
  return true;
}

// Reads instead of seeking, since fseek can move past the end without an error and a cut file
// would go unnoticed.
bool Skip(std::FILE* f, long count) {
  for (long i = 0; i < count; ++i)
    if (std::fgetc(f) == EOF) return false;
  return true;
}

}  // namespace

ImageSize GetJpegSize(const std::filesystem::path& path) {
  File f = OpenForReading(path);
  if (!f) return {};
  int a = std::fgetc(f.get()), b = std::fgetc(f.get());
  if (a != 0xFF || b != 0xD8) return {};
  int m = std::fgetc(f.get());
  while (m == 0xFF) {
    int t = std::fgetc(f.get());
    if (t == EOF) return {};
    if (t == 0xFF) continue;  // fill byte
    if (t == 0xC0 || t == 0xC1) {
      uint16_t height = 0, width = 0;
      // Two length bytes and one precision byte come first, then the height before the width.
      if (!Skip(f.get(), 3) || !ReadBig16(f.get(), height) || !ReadBig16(f.get(), width))
        return {};
      return {width, height};
    }
    if (t == 0x01 || (t >= 0xD0 && t <= 0xD7)) {
      // The FF of the next marker is then taken as a fill byte: FF D0 FF C0 still reaches C0.
      m = 0xFF;  // markers without a segment
      continue;
    }
    uint16_t length = 0;
    if (!ReadBig16(f.get(), length)) return {};
    // The length counts its own two bytes, already read: 16 leaves 14 to skip.
    if (length < 2 || !Skip(f.get(), static_cast<long>(length) - 2)) return {};
    m = std::fgetc(f.get());
  }
  return {};
}

ImageSize GetPngSize(const std::filesystem::path& path) {
  File f = OpenForReading(path);
  if (!f) return {};
  unsigned char header[24];
  if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) return {};
  static const unsigned char signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  for (int i = 0; i < 8; ++i)
    if (header[i] != signature[i]) return {};
  ImageSize s;
  // The low halves of the big-endian numbers at offsets 16 and 20: 00 00 02 80 gives 640.
  s.width = static_cast<uint16_t>((header[18] << 8) | header[19]);
  s.height = static_cast<uint16_t>((header[22] << 8) | header[23]);
  return s;
}

ImageSize GetGifSize(const std::filesystem::path& path) {
  File f = OpenForReading(path);
  if (!f) return {};
  unsigned char header[13];
  std::size_t got = std::fread(header, 1, sizeof header, f.get());
  if (got < sizeof header) return {};
  // A GIF shorter than 14 bytes cannot hold an image separator and its descriptor.
  int next = std::fgetc(f.get());
  if (next == EOF) return {};
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return {};
  // The low three bits n mean 2^(n+1) colours of three bytes: 0xF7 gives 256 colours, 768 bytes
  // and an offset of 781.
  long tableSize = (header[10] & 0x80) ? 3L * (1L << ((header[10] & 0x07) + 1)) : 0;
  long offset = 13 + tableSize;
  if (std::fseek(f.get(), offset, SEEK_SET) != 0) return {};
  int c;
  while ((c = std::fgetc(f.get())) != EOF) {
    if (c != 0x2C) continue;
    unsigned char d[10];
    if (std::fread(d, 1, sizeof d, f.get()) != sizeof d) return {};
    ImageSize s;
    // GIF numbers are little-endian: 80 02 gives 640.
    s.width = static_cast<uint16_t>(d[4] | (d[5] << 8));
    s.height = static_cast<uint16_t>(d[6] | (d[7] << 8));
    return s;
  }
  return {};
}

}  // namespace lark
