// Width and height of a picture, read from the header of a JPEG, PNG or GIF file.
// 0 and 0 when the reader finds no size; no read goes past the end of the file.
#pragma once
#include <cstdint>
#include <filesystem>

namespace lark {

struct ImageSize {
  uint16_t width = 0;
  uint16_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

ImageSize GetJpegSize(const std::filesystem::path& path);
ImageSize GetPngSize(const std::filesystem::path& path);
ImageSize GetGifSize(const std::filesystem::path& path);

}  // namespace lark
