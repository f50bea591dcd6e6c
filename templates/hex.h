// Attached-file content: the file's bytes as hexadecimal text, two digits per byte,
// upper case when written, either case when read.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lark {

// The decoded bytes, or nullopt at the first pair that is not hexadecimal (a lone
// last digit included).
std::optional<std::string> DecodeHex(std::string_view hex);
// The decoded bytes; empty when a pair is not hexadecimal.
std::string HexToBytes(std::string_view hex);
// Decodes, then writes the bytes to `path` whole. False when a pair is not
// hexadecimal (nothing is written) or the file cannot be written.
bool HexToFile(std::string_view hex, const std::filesystem::path& path);

std::string BytesToHex(std::string_view bytes);
// The file's bytes as upper-case hexadecimal. Throws LarkError when it cannot be read.
std::string FileToHex(const std::filesystem::path& path);

}  // namespace lark
