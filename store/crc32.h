// The blog's checksum: CRC-32 with the reflected polynomial EDB88320, the register
// starting at 0 and no final inversion, handed out as a signed 32-bit value.
// 0 means "no version" in the page table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lark {

int32_t CalculateCRC32Bytes(const void* data, std::size_t size);
int32_t CalculateCRC32String(std::string_view text);
// 0 when the file cannot be read; nothing is reported.
int32_t CalculateCRC32File(const std::filesystem::path& path);

}  // namespace lark
