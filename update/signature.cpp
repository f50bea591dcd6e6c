/*
 * Makes Ed25519 keys, signs and verifies with OpenSSL, with keys and signatures passed in and out
 * as hexadecimal text. FromHex and ToHex convert at the edges, and PrivateKey turns the text into
 * an OpenSSL key for both signing and deriving the public half. Signer and verifier must both
 * build their message with SignedUpdateBytes, or the signature will not match. Making keys and
 * signing throw LarkError on failure, while verifying answers false.
 */
#include "update/signature.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

#include "base/errors.h"

namespace lark {

// The release key's public half. Its private half is kept by whoever makes releases,
// never in the source tree (wrenpost-sign keygen makes a pair).
const char kBuiltInUpdateKey[] = "48af6b95aa72effec1a1da9a756e0a48b2857ba734bec81b73cdad513fffbc72";

namespace {

// In bytes: as text a key is 64 digits and a signature 128.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Surrounding white space (a line break at the end of a file) is allowed.
std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes) {
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.remove_suffix(1);
  while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\n')) hex.remove_prefix(1);
  // The exact length is settled before the loop, so the digits pair up and hex[i + 1] stays inside
  // the text.
  if (hex.size() != bytes * 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "a7" gives 10 << 4 | 7 = 167. ToHex takes the same byte apart into digits 10 and 7.
    out += static_cast<char>(high << 4 | low);
  }
  return out;
}

std::string ToHex(const unsigned char* data, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kHex[data[i] >> 4];
    hex += kHex[data[i] & 0x0f];
  }
  return hex;
}

PKey PrivateKey(std::string_view privateKeyHex) {
  const auto seed = FromHex(privateKeyHex, kKeyBytes);
  if (!seed) throw LarkError("The private key is not 64 hexadecimal digits.");
  PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(seed->data()), seed->size()),
           EVP_PKEY_free);
  if (!key) throw LarkError("OpenSSL cannot use the private key.");
  return key;
}

}  // namespace

SigningKeyPair GenerateSigningKeyPair() {
  unsigned char seed[kKeyBytes];
  if (RAND_bytes(seed, sizeof seed) != 1) throw LarkError("OpenSSL cannot make a random key.");
  SigningKeyPair pair;
  pair.privateKey = ToHex(seed, sizeof seed);
  // Derived from the text just made, so the pair matches what PublicKeyOf later prints for the
  // same key file.
  pair.publicKey = PublicKeyOf(pair.privateKey);
  return pair;
}

std::string PublicKeyOf(std::string_view privateKeyHex) {
  const PKey key = PrivateKey(privateKeyHex);
  unsigned char raw[kKeyBytes];
  std::size_t size = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1 || size != kKeyBytes)
    throw LarkError("OpenSSL cannot derive the public key.");
  return ToHex(raw, size);
}

std::string SignBytes(std::string_view privateKeyHex, std::string_view bytes) {
  const PKey key = PrivateKey(privateKeyHex);
  MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char signature[kSignatureBytes];
  std::size_t size = sizeof signature;
  // Ed25519 does its own hashing, so no digest is named, and OpenSSL signs the message in one
  // call, which is why the whole archive must be in memory.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size()) != 1)
    throw LarkError("OpenSSL cannot sign the archive.");
  return ToHex(signature, size);
}

std::string SignedUpdateBytes(long long level, std::string_view archive) {
  // Putting the level into the signed bytes ties the signature to it: the same archive offered as
  // another level does not verify. The line break ends the number, so level 1 with an archive that
  // starts with "2" differs from level 12.
  std::string bytes = "Larkpage update level " + std::to_string(level) + "\n";
  bytes.append(archive);
  return bytes;
}

bool VerifySignature(std::string_view publicKeyHex, std::string_view bytes, std::string_view signatureHex) {
  const auto raw = FromHex(publicKeyHex, kKeyBytes);
  const auto signature = FromHex(signatureHex, kSignatureBytes);
  // Malformed text counts as a signature that does not match, not as an exception.
  if (!raw || !signature) return false;
  PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()),
                                       raw->size()),
           EVP_PKEY_free);
  MdContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // OpenSSL returns 1 only for a match; 0 and negative error values both have to come out as
  // false.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

}  // namespace lark
