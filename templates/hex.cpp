// Hexadecimal content of attached files.
#include "templates/hex.h"

#include "base/errors.h"
#include "base/file_io.h"

namespace lark {

namespace {

// Gives 0 to 15, or -1 for a bad character, so that the digit 0 and a failure stay apart.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeHex(std::string_view hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // An odd length shows up here: "4a7" decodes "4a", then stops at i = 2, where no second digit
    // is left to read.
    if (i + 1 >= hex.size()) return std::nullopt;
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "4a" gives 4 * 16 + 10 = 74.
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

std::string HexToBytes(std::string_view hex) {
  std::optional<std::string> bytes = DecodeHex(hex);
  // Bad text and empty text look the same to the caller; DecodeHex tells them apart.
  return bytes ? std::move(*bytes) : std::string();
}

bool HexToFile(std::string_view hex, const std::filesystem::path& path) {
  std::optional<std::string> bytes = DecodeHex(hex);
  if (!bytes) return false;
  try {
    WriteFileAtomically(path, *bytes);
  } catch (const LarkError&) {
    return false;
  }
  return true;
}

std::string BytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // A char may be signed: byte 0xE9 would be negative and index outside kDigits. Unsigned, it
    // gives 14 and 9, so "E9".
    auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

std::string FileToHex(const std::filesystem::path& path) {
  return BytesToHex(ReadWholeFile(path));
}

}  // namespace lark
