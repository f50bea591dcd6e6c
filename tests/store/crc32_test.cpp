#include "store/crc32.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lark {
namespace {

struct CrcCase {
  const char* text;
  uint32_t expected;
};

class CrcReference : public ::testing::TestWithParam<CrcCase> {};

TEST_P(CrcReference, MatchesTheVariantStartingAtZero) {
  const CrcCase& c = GetParam();
  EXPECT_EQ(static_cast<uint32_t>(CalculateCRC32String(c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, CrcReference,
                         ::testing::Values(CrcCase{"", 0u}, CrcCase{"abc", 0xCA6598D0u},
                                           CrcCase{"123456789", 0x2DFD2D88u},
                                           // A single zero byte leaves a zero register.
                                           CrcCase{"\0", 0u}));

// The table-driven definition, one byte at a time, to hold the fast form to.
uint32_t ReferenceCrc(const std::string& bytes) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  // A known entry of the standard table, so a slip in the reference itself is noticed.
  EXPECT_EQ(table[1], 0x77073096u);
  uint32_t reg = 0;
  for (unsigned char b : bytes) reg = table[(reg ^ b) & 0xFF] ^ (reg >> 8);
  return reg;
}

// The fast form folds wide blocks and finishes the tail byte-wise: every length around
// the block sizes, from starts that are not aligned, and one large page.
TEST(Crc32, AgreesWithTheByteWiseDefinitionOnBinaryData) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919) ^ (i >> 3)));
  for (std::size_t offset : {0, 1, 3, 7, 13}) {
    for (std::size_t length = 1; length <= 600; ++length) {
      const std::string part = bytes.substr(offset, length);
      ASSERT_EQ(static_cast<uint32_t>(CalculateCRC32Bytes(bytes.data() + offset, length)),
                ReferenceCrc(part))
          << "offset " << offset << ", length " << length;
    }
  }
  EXPECT_EQ(static_cast<uint32_t>(CalculateCRC32String(bytes)), ReferenceCrc(bytes));
  std::string page;
  while (page.size() < (3u << 20)) page += bytes;
  EXPECT_EQ(static_cast<uint32_t>(CalculateCRC32String(page)), ReferenceCrc(page));
}

TEST(Crc32, ValuesWithTheTopBitAreNegative) {
  // 0xCA6598D0 is 3395655888; less 2^32 that is -899311408.
  EXPECT_EQ(CalculateCRC32String("abc"), -899311408);
  EXPECT_EQ(CalculateCRC32String("123456789"), 771566984);
}

TEST(Crc32, FileGivesTheCrcOfItsBytesAndMissingFileGivesZero) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "a.txt", "abc");
  EXPECT_EQ(CalculateCRC32File(dir / "a.txt"), CalculateCRC32String("abc"));
  // Zero also stands for an empty file, so callers cannot tell the two apart.
  EXPECT_EQ(CalculateCRC32File(dir / "missing.txt"), 0);
  test::WriteFileBytes(dir / "empty.txt", "");
  EXPECT_EQ(CalculateCRC32File(dir / "empty.txt"), 0);
}

}  // namespace
}  // namespace lark
