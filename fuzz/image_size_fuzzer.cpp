// The JPEG, PNG and GIF size readers on arbitrary files. Besides surviving any bytes,
// each reader must:
//  - find a size only where the format keeps one (after a baseline or extended frame
//    marker, in the PNG header, in a GIF image descriptor after the colour table);
//  - read the file as a stream: a longer file with the same start gives the same size,
//    and a shorter one gives that size or none;
//  - and a file is never a picture of two formats at once.
#include "fuzz/fuzz_support.h"
#include "store/image_size.h"

namespace lark {
namespace {

using fuzz::ScratchFolder;

unsigned At(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned Big16(std::string_view b, std::size_t i) { return At(b, i) << 8 | At(b, i + 1); }
unsigned Little16(std::string_view b, std::size_t i) { return At(b, i) | At(b, i + 1) << 8; }

bool Found(ImageSize s) { return s.width != 0 || s.height != 0; }

// A frame header: FF, C0 or C1, length (2), precision (1), height (2), width (2).
bool JpegSizeIsInAFrame(std::string_view b, ImageSize s) {
  if (b.size() < 2 || At(b, 0) != 0xFF || At(b, 1) != 0xD8) return false;
  for (std::size_t p = 2; p + 8 <= b.size(); ++p)
    if ((At(b, p) == 0xC0 || At(b, p) == 0xC1) && Big16(b, p + 4) == s.height &&
        Big16(b, p + 6) == s.width)
      return true;
  return false;
}

bool PngSizeIsInTheHeader(std::string_view b, ImageSize s) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
  return b.size() >= 24 && b.substr(0, 8) == kSignature && Big16(b, 18) == s.width &&
         Big16(b, 22) == s.height;
}

// An image descriptor: 2C, left (2), top (2), width (2), height (2), flags (1), after the
// 13-byte header and the global colour table when there is one.
bool GifSizeIsInADescriptor(std::string_view b, ImageSize s) {
  if (b.size() < 14 || b.substr(0, 3) != "GIF") return false;
  const std::size_t table = (At(b, 10) & 0x80) ? 3u << ((At(b, 10) & 0x07) + 1) : 0;
  for (std::size_t p = 13 + table; p + 11 <= b.size(); ++p)
    if (At(b, p) == 0x2C && Little16(b, p + 5) == s.width && Little16(b, p + 7) == s.height)
      return true;
  return false;
}

struct Sizes {
  ImageSize jpeg, png, gif;
};

Sizes ReadAll(std::string_view bytes) {
  const std::filesystem::path file = ScratchFolder::path() / "picture";
  fuzz::WriteScratchFile(file, bytes);
  return {GetJpegSize(file), GetPngSize(file), GetGifSize(file)};
}

// The reading of a shorter or longer file agrees with the whole file's.
void CheckAgrees(ImageSize whole, ImageSize other, bool longer) {
  if (longer)
    LARK_FUZZ_CHECK(!Found(whole) || other == whole);
  else
    LARK_FUZZ_CHECK(!Found(other) || other == whole);
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::string_view bytes = fuzz::AsText(data, size);
  const Sizes s = ReadAll(bytes);

  LARK_FUZZ_CHECK(!Found(s.jpeg) || JpegSizeIsInAFrame(bytes, s.jpeg));
  LARK_FUZZ_CHECK(!Found(s.png) || PngSizeIsInTheHeader(bytes, s.png));
  LARK_FUZZ_CHECK(!Found(s.gif) || GifSizeIsInADescriptor(bytes, s.gif));
  LARK_FUZZ_CHECK(Found(s.jpeg) + Found(s.png) + Found(s.gif) <= 1);

  // A file cut at a place the input chooses (its last byte), and the same file with
  // bytes after it: the end of an image, then the start of another format's header.
  if (!bytes.empty()) {
    const std::size_t cut = size * static_cast<unsigned char>(bytes.back()) / 256;
    const Sizes shorter = ReadAll(bytes.substr(0, cut));
    CheckAgrees(s.jpeg, shorter.jpeg, false);
    CheckAgrees(s.png, shorter.png, false);
    CheckAgrees(s.gif, shorter.gif, false);
  }
  const Sizes longer = ReadAll(std::string(bytes) + "\xFF\xD9\x2C\x01\x00\x02\x00\xFF\xC0GIF");
  CheckAgrees(s.jpeg, longer.jpeg, true);
  CheckAgrees(s.png, longer.png, true);
  CheckAgrees(s.gif, longer.gif, true);
  return 0;
}
