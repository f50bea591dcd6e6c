#include "generator/picture_codec.h"

#include <dlfcn.h>
#include <vips/vips.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "base/errors.h"

namespace lark {

namespace {

// The functions of libvips (and of GLib, through it) that the copies need, looked up in
// the library once it is loaded. The prototypes are those of the headers, so a call
// through them is checked as a direct call would be.
struct Vips {
  decltype(&vips_init) init = nullptr;
  decltype(&vips_concurrency_set) concurrencySet = nullptr;
  decltype(&vips_cache_set_max) cacheSetMax = nullptr;
  decltype(&vips_block_untrusted_set) blockUntrusted = nullptr;
  decltype(&vips_error_buffer_copy) errorCopy = nullptr;
  decltype(&vips_foreign_find_load_buffer) findLoader = nullptr;
  decltype(&vips_image_new_from_buffer) fromBuffer = nullptr;
  decltype(&vips_image_get_width) width = nullptr;
  decltype(&vips_image_get_height) height = nullptr;
  decltype(&vips_image_get_orientation_swap) orientationSwap = nullptr;
  decltype(&vips_thumbnail_image) thumbnailImage = nullptr;
  decltype(&vips_webpsave_buffer) webpSave = nullptr;
  decltype(&vips_heifsave_buffer) heifSave = nullptr;
  decltype(&vips_black) black = nullptr;
  decltype(&vips_thread_shutdown) threadShutdown = nullptr;
  decltype(&vips_copy) copy = nullptr;
  decltype(&vips_image_get_fields) fields = nullptr;
  decltype(&vips_image_remove) remove = nullptr;
  decltype(&g_strfreev) freeStrings = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  decltype(&g_free) free = nullptr;
};

constexpr const char* kLibrary = "libvips.so.42";

std::atomic<uint64_t> gOpens{0};
std::atomic<bool> gStarted{false};

template <class F>
void Find(void* handle, F& fn, const char* name, std::string& missing) {
  fn = reinterpret_cast<F>(::dlsym(handle, name));
  if (!fn) missing += std::string(missing.empty() ? "" : ", ") + name;
}

// Loaded once for the process; what fails to load fails every call with the same text.
const Vips& Library() {
  static std::once_flag once;
  static Vips vips;
  static std::string failure;
  std::call_once(once, [] {
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      failure = std::string("libvips cannot be loaded (") + (why ? why : kLibrary) + ")";
      return;
    }
    std::string missing;
    Find(handle, vips.init, "vips_init", missing);
    Find(handle, vips.concurrencySet, "vips_concurrency_set", missing);
    Find(handle, vips.cacheSetMax, "vips_cache_set_max", missing);
    Find(handle, vips.blockUntrusted, "vips_block_untrusted_set", missing);
    Find(handle, vips.errorCopy, "vips_error_buffer_copy", missing);
    Find(handle, vips.findLoader, "vips_foreign_find_load_buffer", missing);
    Find(handle, vips.fromBuffer, "vips_image_new_from_buffer", missing);
    Find(handle, vips.width, "vips_image_get_width", missing);
    Find(handle, vips.height, "vips_image_get_height", missing);
    Find(handle, vips.orientationSwap, "vips_image_get_orientation_swap", missing);
    Find(handle, vips.thumbnailImage, "vips_thumbnail_image", missing);
    Find(handle, vips.webpSave, "vips_webpsave_buffer", missing);
    Find(handle, vips.heifSave, "vips_heifsave_buffer", missing);
    Find(handle, vips.black, "vips_black", missing);
    Find(handle, vips.threadShutdown, "vips_thread_shutdown", missing);
    Find(handle, vips.copy, "vips_copy", missing);
    Find(handle, vips.fields, "vips_image_get_fields", missing);
    Find(handle, vips.remove, "vips_image_remove", missing);
    Find(handle, vips.freeStrings, "g_strfreev", missing);
    Find(handle, vips.unref, "g_object_unref", missing);
    Find(handle, vips.free, "g_free", missing);
    if (!missing.empty()) {
      failure = std::string(kLibrary) + " lacks " + missing;
      return;
    }
    if (vips.init("larkpage") != 0) {
      failure = "libvips cannot be started";
      return;
    }
    // The run makes the copies of several pictures at once, one picture a thread; the
    // pictures are read once each, so libvips's cache of operations would only hold memory.
    vips.concurrencySet(1);
    vips.cacheSetMax(0);
    // No loader outside libvips's own trusted ones (ImageMagick, PDF, ...) is ever offered
    // a blog picture.
    vips.blockUntrusted(TRUE);
    gStarted = true;
  });
  if (!failure.empty()) throw LarkError(failure);
  return vips;
}

// libvips's last error, as one line; its buffer is cleared.
std::string LastError(const Vips& vips, const char* otherwise) {
  char* copy = vips.errorCopy();
  std::string text = copy ? copy : "";
  if (copy) vips.free(copy);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text.empty() ? otherwise : text;
}

// Holds one reference to an image and lets it go.
struct Unref {
  explicit Unref(const Vips& v, VipsImage* i = nullptr) : vips(&v), image(i) {}
  Unref(Unref&& other) noexcept : vips(other.vips), image(std::exchange(other.image, nullptr)) {}
  Unref& operator=(Unref&& other) noexcept {
    std::swap(image, other.image);
    return *this;
  }
  ~Unref() {
    if (image) vips->unref(image);
  }
  const Vips* vips;
  VipsImage* image = nullptr;
};

// The formats copies are made from, by the loader libvips picks from the bytes (never
// from the name, which may lie).
bool TrustedLoader(std::string_view loader) {
  for (const char* known : {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadWebp",
                            "VipsForeignLoadTiff", "VipsForeignLoadHeif"})
    if (loader.rfind(known, 0) == 0) return true;
  return false;
}

struct Header {
  PictureSize upright;
  int alongWidth = 0;  // the stored pixels along what is the width upright
  bool jpeg = false;
};

// Opens the header (no pixel is decoded) and holds it to the limits.
Header CheckedHeader(const Vips& vips, std::string_view bytes) {
  ++gOpens;
  const char* loader = vips.findLoader(bytes.data(), bytes.size());
  if (!loader) throw LarkError("not a picture libvips can read (" + LastError(vips, "unknown format") + ")");
  if (!TrustedLoader(loader))
    throw LarkError(std::string("not a photograph or drawing copies are made of (") + loader + ")");
  Unref header(vips, vips.fromBuffer(bytes.data(), bytes.size(), "", "access",
                                     VIPS_ACCESS_SEQUENTIAL, "fail_on", VIPS_FAIL_ON_ERROR, nullptr));
  if (!header.image) throw LarkError(LastError(vips, "the header cannot be read"));
  const int w = vips.width(header.image), h = vips.height(header.image);
  if (w <= 0 || h <= 0) throw LarkError("the header gives no size");
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMostPicturePixels)
    throw LarkError("it is " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than the " + std::to_string(kMostPicturePixels / 1'000'000) +
                    " megapixels copies are made of");
  Header out;
  out.jpeg = std::string_view(loader).rfind("VipsForeignLoadJpeg", 0) == 0;
  if (vips.orientationSwap(header.image)) {
    out.upright = {h, w};
    out.alongWidth = h;
  } else {
    out.upright = {w, h};
    out.alongWidth = w;
  }
  return out;
}

// The picture without its metadata (EXIF with the GPS position, XMP, IPTC) but its colour
// profile. The savers' own "strip" is not enough: libvips 8.14's WebP saver still writes the
// EXIF block.
Unref WithoutMetadata(const Vips& vips, VipsImage* image) {
  Unref bare(vips);
  if (vips.copy(image, &bare.image, nullptr) != 0 || !bare.image)
    throw LarkError(LastError(vips, "the copy cannot be made"));
  if (gchar** names = vips.fields(bare.image)) {
    for (gchar** n = names; *n; ++n) {
      const std::string_view name = *n;
      if (name.rfind("exif-", 0) == 0 || name == "xmp-data" || name == "iptc-data" ||
          name == "orientation")
        vips.remove(bare.image, *n);
    }
    vips.freeStrings(names);
  }
  return bare;
}

std::string Save(const Vips& vips, VipsImage* image, PictureFormat format, bool keepMetadata) {
  Unref bare(vips);
  if (!keepMetadata) {
    bare = WithoutMetadata(vips, image);
    image = bare.image;
  }
  void* buffer = nullptr;
  size_t length = 0;
  const gboolean strip = keepMetadata ? FALSE : TRUE;
  int rc = 0;
  if (format == PictureFormat::WebP)
    rc = vips.webpSave(image, &buffer, &length, "Q", 80, "strip", strip, nullptr);
  else
    rc = vips.heifSave(image, &buffer, &length, "Q", 55, "compression",
                       VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "effort", 2, "strip", strip, nullptr);
  if (rc != 0 || !buffer) {
    if (buffer) vips.free(buffer);
    throw LarkError(LastError(vips, "the copy cannot be written"));
  }
  std::string out(static_cast<const char*>(buffer), length);
  vips.free(buffer);
  return out;
}

}  // namespace

PictureSize ReadPictureSize(std::string_view bytes) { return CheckedHeader(Library(), bytes).upright; }

std::string MakeResizedCopy(std::string_view bytes, int width, PictureFormat format,
                            bool keepMetadata) {
  const Vips& vips = Library();
  const Header header = CheckedHeader(vips, bytes);
  ++gOpens;
  // libvips's thumbnail operation would shrink a JPEG while decoding it by itself, but it
  // does not pass on the loader's "fail_on", and makes a grey copy of a picture cut short.
  // So the picture is loaded here, stopping at the first error, and JPEG's own shrinking
  // (by 2, 4 or 8, never below the width asked for) is asked for by hand.
  int shrink = 1;
  while (header.jpeg && shrink < 8 && header.alongWidth / (shrink * 2) >= width) shrink *= 2;
  Unref source(vips, shrink > 1 ? vips.fromBuffer(bytes.data(), bytes.size(), "", "access",
                                                  VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                  VIPS_FAIL_ON_ERROR, "shrink", shrink, nullptr)
                                : vips.fromBuffer(bytes.data(), bytes.size(), "", "access",
                                                  VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                  VIPS_FAIL_ON_ERROR, nullptr));
  if (!source.image) throw LarkError(LastError(vips, "the picture cannot be read"));
  // The EXIF orientation is applied by the thumbnail operation; the height follows the width.
  Unref copy(vips);
  if (vips.thumbnailImage(source.image, &copy.image, width, "height", VIPS_MAX_COORD, "size",
                          VIPS_SIZE_DOWN, nullptr) != 0 ||
      !copy.image)
    throw LarkError(LastError(vips, "the picture cannot be decoded"));
  return Save(vips, copy.image, format, keepMetadata);
}

bool CanWritePictureFormat(PictureFormat format, std::string* whyNot) {
  static std::once_flag once;
  static std::string avifFailure;
  const Vips& vips = Library();
  if (format == PictureFormat::WebP) return true;
  std::call_once(once, [&] {
    Unref probe(vips);
    if (vips.black(&probe.image, 16, 16, "bands", 3, nullptr) != 0) {
      avifFailure = LastError(vips, "no test picture");
      return;
    }
    try {
      Save(vips, probe.image, PictureFormat::Avif, false);
    } catch (const LarkError& e) {
      avifFailure = e.what();
    }
  });
  if (!avifFailure.empty() && whyNot) *whyNot = avifFailure;
  return avifFailure.empty();
}

uint64_t PictureOpenCount() { return gOpens.load(); }

void EndPictureThread() {
  // A process that never needed libvips has nothing of it to free (and should not load it).
  if (gStarted) Library().threadShutdown();
}

}  // namespace lark
