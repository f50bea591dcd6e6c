/*
 * Makes pictures in memory with libvips and reads pictures back for checks. The Make functions
 * start the library, have Photo build the pixels and Saved encode them; MakeJpeg can then splice
 * in an EXIF block written byte by byte. SeePicture goes the other way, from bytes to size and
 * metadata. Failures of the library that are checked become gtest failures, not exceptions.
 */
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstring>
#include <mutex>

namespace lark::test {

namespace {

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("larkpage-tests") != 0) ADD_FAILURE() << "libvips does not start";
  });
}

// The buffer gathers messages until it is cleared; without that, the next failure would repeat
// this one.
std::string Error() {
  std::string e = vips_error_buffer();
  vips_error_clear();
  return e;
}

// w x h, three bands: a diagonal gradient with noise of that strength on top.
VipsImage* Photo(int w, int h, double sigma = 20.0) {
  VipsImage *xyz = nullptr, *noise = nullptr, *sum = nullptr, *pixels = nullptr;
  if (vips_xyz(&xyz, w, h, nullptr) != 0 ||
      vips_gaussnoise(&noise, w, h, "sigma", sigma, "mean", 64.0, nullptr) != 0) {
    ADD_FAILURE() << Error();
    return nullptr;
  }
  VipsImage* band = nullptr;
  vips_extract_band(xyz, &band, 0, nullptr);
  VipsImage* scaled = nullptr;
  // Band 0 of vips_xyz is the x coordinate, scaled here to stay below 160: at w = 320 the factor
  // is 0.5 and the last column gets 159.5. With the noise's mean of 64 added, the sum mostly stays
  // within a byte.
  vips_linear1(band, &scaled, 160.0 / w, 0.0, nullptr);
  vips_add(scaled, noise, &sum, nullptr);
  VipsImage* bands[3] = {sum, noise, scaled};
  VipsImage* joined = nullptr;
  vips_bandjoin(bands, &joined, 3, nullptr);
  vips_cast_uchar(joined, &pixels, nullptr);
  // Each libvips image keeps its own references to its inputs, so pixels stays usable after these
  // are dropped.
  for (VipsImage* i : {xyz, noise, band, scaled, sum, joined}) g_object_unref(i);
  return pixels;
}

// Takes over the caller's reference and releases it, so the image must not be used afterwards.
std::string Saved(VipsImage* image, bool png) {
  void* buf = nullptr;
  size_t len = 0;
  const int rc = png ? vips_pngsave_buffer(image, &buf, &len, nullptr)
                     : vips_jpegsave_buffer(image, &buf, &len, "Q", 85, "strip", TRUE, nullptr);
  if (rc != 0) ADD_FAILURE() << Error();
  std::string bytes(static_cast<const char*>(buf), len);
  g_free(buf);
  g_object_unref(image);
  return bytes;
}

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// An APP1 segment with a little-endian EXIF block: IFD0 holds the orientation and, when
// gps, a pointer to a GPS IFD that says "N" as the latitude's reference.
std::string ExifSegment(int orientation, bool gps) {
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, 8);
  const unsigned entries = gps ? 2 : 1;
  Put16(tiff, entries);
  Put16(tiff, 0x0112);  // Orientation, SHORT, 1
  Put16(tiff, 3);
  Put32(tiff, 1);
  Put16(tiff, static_cast<unsigned>(orientation));
  Put16(tiff, 0);
  // The GPS IFD follows IFD0: 8 bytes of header, 2 of count, 12 per entry and 4 for the next IFD's
  // offset. With two entries that is 38.
  const unsigned gpsAt = 8 + 2 + 12 * entries + 4;
  if (gps) {
    Put16(tiff, 0x8825);  // GPSInfo, LONG, 1
    Put16(tiff, 4);
    Put32(tiff, 1);
    Put32(tiff, gpsAt);
  }
  Put32(tiff, 0);
  if (gps) {
    Put16(tiff, 1);
    Put16(tiff, 0x0001);  // GPSLatitudeRef, ASCII, 2: "N"
    Put16(tiff, 2);
    Put32(tiff, 2);
    // Two bytes fit in the entry's four-byte value field, so they stand there in place of an
    // offset. The explicit length keeps the NULs.
    tiff += std::string("N\0\0\0", 4);
    Put32(tiff, 0);
  }
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  std::string segment = "\xFF\xE1";
  // The length counts its own two bytes but not the marker, and is big-endian unlike the block
  // inside. With GPS the body has 62 bytes, so 64 is written as 00 40.
  const std::size_t length = body.size() + 2;
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  return segment + body;
}

}  // namespace

std::string MakeJpeg(int w, int h, int orientation, bool gps) {
  Start();
  std::string jpeg = Saved(Photo(w, h), false);
  // Offset 2 is just behind the two-byte start-of-image marker. GPS without an orientation writes
  // orientation 1, the upright one.
  if (orientation > 0 || gps) jpeg.insert(2, ExifSegment(orientation > 0 ? orientation : 1, gps));
  return jpeg;
}

std::string MakePhotograph(int w, int h) {
  Start();
  // Much weaker noise than the default 20 leaves a smoother picture.
  return Saved(Photo(w, h, 3.0), false);
}

std::string MakePng(int w, int h) {
  Start();
  return Saved(Photo(w, h), true);
}

SeenPicture SeePicture(const std::string& bytes) {
  Start();
  SeenPicture seen;
  const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (!loader) {
    ADD_FAILURE() << "no loader reads it: " << Error();
    return seen;
  }
  seen.loader = loader;
  VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "fail_on",
                                                VIPS_FAIL_ON_ERROR, nullptr);
  if (!image) {
    ADD_FAILURE() << Error();
    return seen;
  }
  double average = 0;
  // libvips decodes on demand, so opening alone can miss damaged pixel data; the average makes it
  // read them all.
  if (vips_avg(image, &average, nullptr) != 0) ADD_FAILURE() << "pixels: " << Error();
  seen.width = vips_image_get_width(image);
  seen.height = vips_image_get_height(image);
  seen.exif = vips_image_get_typeof(image, "exif-data") != 0;
  if (gchar** fields = vips_image_get_fields(image)) {
    for (gchar** f = fields; *f; ++f)
      if (std::strncmp(*f, "exif-ifd3-", 10) == 0) seen.gps = true;
    g_strfreev(fields);
  }
  g_object_unref(image);
  return seen;
}

}  // namespace lark::test
