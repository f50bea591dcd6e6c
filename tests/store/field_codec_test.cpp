#include "store/field_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/errors.h"

namespace lark {
namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  return bytes;
}

struct RoundTrip {
  const char* name;
  std::string bytes;
};

// The inflater guesses the size of the result and grows it; these cover a result that
// fits the first guess, one that must grow many times, and one that does not shrink.
TEST(FieldCodec, InflateGivesBackWhatWasCompressed) {
  const RoundTrip cases[] = {
      {"one byte", "x"},
      {"short text", "A short entry about the garden."},
      {"a megabyte of one letter", std::string(1 << 20, 'a')},
      {"text with line breaks", std::string(5000, 'w') + "\r\n\r\n" + std::string(3000, 'q')},
      {"random bytes", RandomBytes(70000, 7)},
  };
  for (const RoundTrip& c : cases) {
    const std::string packed = ZlibCompress(c.bytes);
    EXPECT_EQ(ZlibInflate(packed.data(), packed.size()), c.bytes) << c.name;
  }
}

TEST(FieldCodec, DamagedAndShortStreamsAreRefusedAndTheNextFieldStillReads) {
  const std::string text(20000, 'z');
  const std::string packed = ZlibCompress(text + "end of the entry");

  // The messages tell a damaged stream from one cut short, whichever inflater read it.
  auto errorOf = [](const std::string& bytes) -> std::string {
    try {
      ZlibInflate(bytes.data(), bytes.size());
    } catch (const LarkError& e) {
      return e.what();
    }
    return "no error";
  };
  std::string damaged = packed;
  damaged[0] = 0x00;  // no longer a zlib header
  EXPECT_EQ(errorOf(damaged), "A compressed field of the blog file is damaged");
  std::string badSum = packed;
  badSum.back() = static_cast<char>(badSum.back() ^ 0x5A);  // the stream's checksum
  EXPECT_EQ(errorOf(badSum), "A compressed field of the blog file is damaged");

  const std::string cut = packed.substr(0, packed.size() / 2);
  EXPECT_EQ(errorOf(cut), "A compressed field of the blog file is cut short");
  EXPECT_EQ(errorOf(packed.substr(0, 2)), "A compressed field of the blog file is cut short");

  // Bytes after the end of the stream are not part of the field.
  const std::string trailed = packed + "trailing";
  EXPECT_EQ(ZlibInflate(trailed.data(), trailed.size()), text + "end of the entry");

  // The stream is kept between calls: a failure must not spoil the next one.
  EXPECT_EQ(ZlibInflate(packed.data(), packed.size()), text + "end of the entry");
}

}  // namespace
}  // namespace lark
