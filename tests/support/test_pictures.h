// Pictures made by the tests with libvips, and a reader of the pictures the program
// writes: what a browser or an image viewer would see of them.
#pragma once
#include <string>
#include <vector>

namespace lark::test {

// A JPEG photograph of w x h pixels (a gradient with some noise, so the encoders have
// something to do), with an EXIF block giving the orientation (1 to 8, 0: no EXIF) and,
// when gps, a GPS position.
std::string MakeJpeg(int w, int h, int orientation = 0, bool gps = false);
std::string MakePng(int w, int h);
// A JPEG more like a camera's photograph: smooth gradients under fine grain (the pictures
// above are grainy enough to be hard on every encoder).
std::string MakePhotograph(int w, int h);

struct SeenPicture {
  std::string loader;  // "jpegload_buffer", "webpload_buffer", "heifload_buffer", ...
  int width = 0, height = 0;
  bool exif = false;  // carries EXIF metadata at all
  bool gps = false;   // carries a GPS position
};
// Decodes every pixel; fails the test (and returns an empty record) when it cannot.
SeenPicture SeePicture(const std::string& bytes);

}  // namespace lark::test
