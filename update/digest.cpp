/*
 * Hashes the bytes in one OpenSSL call, then spells the digest as hexadecimal text, the high half
 * of each byte first.
 */
#include "update/digest.h"

#include <openssl/evp.h>

#include <memory>

#include "base/errors.h"

namespace lark {

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw LarkError("Cannot compute the MD5 digest.");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // MD5 sets length to 16, giving 32 digits.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace lark
