/*
 * Checks the JPEG, PNG and GIF size readers against headers assembled byte by byte, so no sample
 * pictures are needed. Small helpers turn integers into big-endian or little-endian bytes, the
 * format builders join those into headers, and the tests write the result into a temporary folder
 * and hand the path to a reader. The readers report failure as a zero size, so refusals are
 * compared with {0, 0} or a default ImageSize.
 */
#include "store/image_size.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lark {
namespace {

// Built with push_back rather than from a C string, so zero bytes in the middle survive.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// JPEG and PNG store the high byte first and GIF the low byte first: 640 is 0x0280, so 02 80 here
// and 80 02 from Little16.
std::string Big16(int v) { return Bytes({(v >> 8) & 0xFF, v & 0xFF}); }
std::string Little16(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); }
std::string Big32(uint32_t v) {
  return Bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

// A JPEG header: SOI, an APP0 segment, then the frame marker with the size.
std::string Jpeg(int frameMarker, int width, int height, std::string beforeFrame = {}) {
  std::string s = Bytes({0xFF, 0xD8});
  // The length 16 counts its own two bytes: 2 + 5 ("JFIF" and its NUL) + 3 + 4 + 2. The NUL is
  // added apart because appending a literal stops before it.
  s += Bytes({0xFF, 0xE0}) + Big16(16) + "JFIF" + std::string(1, '\0') +
       Bytes({1, 1, 0}) + Big16(1) + Big16(1) + Bytes({0, 0});
  s += beforeFrame;
  // Height comes before width in a frame segment. Length 17 is 2 + 1 + 2 + 2 + 10.
  s += Bytes({0xFF, frameMarker}) + Big16(17) + Bytes({8}) + Big16(height) + Big16(width) +
       Bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  return s;
}

std::string Png(uint32_t width, uint32_t height) {
  std::string s = Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
  // The 13 data bytes are width, height and five more. The checksum is left zero, so the readable
  // cases also show that the reader does not verify it.
  s += Big32(13) + "IHDR" + Big32(width) + Big32(height) + Bytes({8, 6, 0, 0, 0}) + Big32(0);
  return s;
}

// A GIF with a logical screen, an optional global colour table, an extension block
// and one image of the given size.
std::string Gif(int screenW, int screenH, int imageW, int imageH, int tableBits) {
  std::string s = "GIF89a" + Little16(screenW) + Little16(screenH);
  // A negative tableBits means no table. With 7 the flag byte is 0x87 and the table takes 3 * 256
  // = 768 bytes.
  int packed = tableBits >= 0 ? (0x80 | tableBits) : 0;
  s += Bytes({packed, 0, 0});
  if (tableBits >= 0) s += std::string(3 * (1 << (tableBits + 1)), '\x11');
  s += Bytes({0x21, 0xF9, 4, 0, 0, 0, 0, 0});
  s += Bytes({0x2C}) + Little16(0) + Little16(0) + Little16(imageW) + Little16(imageH) +
       Bytes({0, 2, 2, 0x44, 1, 0, 0x3B});
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
  ImageSize (*reader)(const std::filesystem::path&);
  ImageSize expected;
};

TEST(ImageSize, ReadsEachFormatAndRefusesWhatItCannotRead) {
  std::string fill = Bytes({0xFF, 0xFF, 0xFF});
  std::string baseline = Jpeg(0xC0, 640, 480);
  // Frame markers C0 and C1 are read, C2 is refused. Dropping 12 bytes from the baseline removes
  // the 10 component bytes and the width; the PNG cut to 23 bytes loses the last byte of its
  // height. The 70000 wide PNG comes back as 4464, its low 16 bits. For GIF the image's size
  // counts, not the screen's.
  std::vector<Case> cases = {
      {"baseline.jpg", baseline, GetJpegSize, {640, 480}},
      {"extended.jpg", Jpeg(0xC1, 1024, 768), GetJpegSize, {1024, 768}},
      {"progressive.jpg", Jpeg(0xC2, 640, 480), GetJpegSize, {0, 0}},
      // Fill bytes before the frame marker: the segment marker byte then FF FF.
      {"fill.jpg",
       Bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xC0}) + Big16(17) + Bytes({8}) + Big16(200) +
           Big16(300),
       GetJpegSize, {300, 200}},
      {"restart.jpg",
       Bytes({0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xC0}) + Big16(17) + Bytes({8}) +
           Big16(20) + Big16(30),
       GetJpegSize, {30, 20}},
      {"cut-in-size.jpg", baseline.substr(0, baseline.size() - 12), GetJpegSize, {0, 0}},
      {"cut-in-segment.jpg", baseline.substr(0, 10), GetJpegSize, {0, 0}},
      {"not-a.jpg", Png(10, 10), GetJpegSize, {0, 0}},
      {"empty.jpg", "", GetJpegSize, {0, 0}},
      {"image.png", Png(800, 600), GetPngSize, {800, 600}},
      {"wide.png", Png(70000, 5), GetPngSize, {70000 - 65536, 5}},
      {"short.png", Png(800, 600).substr(0, 23), GetPngSize, {0, 0}},
      {"not-a.png", baseline, GetPngSize, {0, 0}},
      {"plain.gif", Gif(16, 16, 16, 16, -1), GetGifSize, {16, 16}},
      {"table.gif", Gif(500, 400, 40, 30, 7), GetGifSize, {40, 30}},
      {"short.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), GetGifSize, {0, 0}},
      {"cut-descriptor.gif", Gif(16, 16, 16, 16, -1).substr(0, 13 + 8 + 6), GetGifSize, {0, 0}},
      {"not-a.gif", Png(10, 10), GetGifSize, {0, 0}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    test::WriteFileBytes(dir / c.name, c.bytes);
    EXPECT_EQ(c.reader(dir / c.name), c.expected) << c.name;
  }
}

TEST(ImageSize, GlobalColourTableIsSkippedBeforeTheScan) {
  // 256 colours: 768 bytes of table, filled with the separator byte so that a reader
  // scanning from offset 13 would take a wrong size from inside the table.
  std::string s = "GIF89a" + Little16(300) + Little16(200) + Bytes({0xF7, 0, 0});
  s += std::string(768, '\x2C');
  // A wrong start inside the table would read 0x2C2C, which is 11308, for both sides.
  s += Bytes({0x2C}) + Little16(0) + Little16(0) + Little16(64) + Little16(48) +
       Bytes({0, 2, 2, 0x44, 1, 0, 0x3B});
  test::TempDir dir;
  test::WriteFileBytes(dir / "gct.gif", s);
  EXPECT_EQ(GetGifSize(dir / "gct.gif"), (ImageSize{64, 48}));
}

TEST(ImageSize, MissingFilesAndEmptyPathsGiveZero) {
  test::TempDir dir;
  EXPECT_EQ(GetJpegSize(dir / "none.jpg"), ImageSize{});
  EXPECT_EQ(GetPngSize(dir / "none.png"), ImageSize{});
  EXPECT_EQ(GetGifSize(dir / "none.gif"), ImageSize{});
  EXPECT_EQ(GetGifSize(""), ImageSize{});
}

}  // namespace
}  // namespace lark
