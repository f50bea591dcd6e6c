// The MD5 digest (RFC 1321) of the update archive, as the version file lists it.
#pragma once
#include <string>
#include <string_view>

namespace lark {

// 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace lark
