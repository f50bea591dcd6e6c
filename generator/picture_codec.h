// Reading and resizing blog pictures with libvips, loaded when a run first needs it: the
// command-line program that generates sites maps none of libvips and GLib at start, and
// a run whose copies are all up to date never loads it at all.
//
// Hostile pictures are bounded before any pixel is decoded: only the loaders of the
// formats the copies are made from are used (libvips's untrusted loaders are blocked),
// the header's size is checked against kMostPicturePixels, decoding is sequential and
// stops at the first error of the file (a cut or damaged picture is an error, not a grey
// half). Every failure is a LarkError whose message says what is wrong with the picture.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "generator/picture_variants.h"

namespace lark {

// 100 megapixels: three times a good camera's photograph, a few hundred MB to decode.
constexpr uint64_t kMostPicturePixels = 100'000'000;

// A picture's size as it is seen, turned by its EXIF orientation.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// Throws LarkError when libvips cannot be loaded. May be called on any thread.
PictureSize ReadPictureSize(std::string_view bytes);
// The picture at that width (upright, height to scale), in format; its metadata left out
// unless keepMetadata. Throws LarkError.
std::string MakeResizedCopy(std::string_view bytes, int width, PictureFormat format,
                            bool keepMetadata);
// Whether libvips here can write the format (AVIF needs libheif with an AV1 encoder);
// false with the reason in whyNot. Tried once per process.
bool CanWritePictureFormat(PictureFormat format, std::string* whyNot = nullptr);

// How many times pictures have been opened (headers read, copies made) in this process:
// the seam by which the tests see that a run left the pictures alone.
uint64_t PictureOpenCount();

// Frees what libvips keeps for the calling thread; call before a thread that used the
// functions above ends.
void EndPictureThread();

}  // namespace lark
