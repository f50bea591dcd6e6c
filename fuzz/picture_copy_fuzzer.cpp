// The picture path of the resized copies on arbitrary bytes: the header check, then, for
// what passes it, a small WebP copy. Besides surviving any bytes (through libvips, which
// is not instrumented itself, so the sanitizers see what reaches the program's side):
//  - a size is given only within the pixel limit, never zero or negative;
//  - a copy is made only of what the header check passed, and it reads back as a WebP
//    picture of the width asked for (or the picture's own, when that is smaller), its
//    height to scale within a pixel;
//  - every failure is the program's own error with a message, never another exception.
#include <vips/vips.h>

#include <cstdlib>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "generator/picture_codec.h"

namespace lark {
namespace {

// Pictures larger than this are only checked, not resized: the target looks for faults,
// and decoding a hundred megapixels would only make every input slow.
constexpr uint64_t kResizedHere = 2'000'000;
constexpr int kCopyWidth = 40;

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::string_view bytes = fuzz::AsText(data, size);
  PictureSize header;
  try {
    header = ReadPictureSize(bytes);
  } catch (const LarkError& e) {
    LARK_FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  LARK_FUZZ_CHECK(header.width > 0 && header.height > 0);
  LARK_FUZZ_CHECK(static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) <=
                  kMostPicturePixels);
  if (static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) > kResizedHere)
    return 0;
  std::string copy;
  try {
    copy = MakeResizedCopy(bytes, kCopyWidth, PictureFormat::WebP, false);
  } catch (const LarkError& e) {
    LARK_FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  PictureSize seen;
  try {
    seen = ReadPictureSize(copy);
  } catch (const LarkError&) {
    LARK_FUZZ_CHECK(!"a copy the program made does not read back");
  }
  const int width = header.width < kCopyWidth ? header.width : kCopyWidth;
  LARK_FUZZ_CHECK(seen.width == width);
  const double height = static_cast<double>(header.height) * width / header.width;
  LARK_FUZZ_CHECK(seen.height >= static_cast<int>(height) - 1 &&
                  seen.height <= static_cast<int>(height) + 2);
  EndPictureThread();
  return 0;
}
