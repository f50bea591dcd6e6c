// Ed25519 signatures over the update archive: the release process signs with its private
// key, the program verifies with the public key it carries. Keys and signatures travel
// as hexadecimal text (64 digits for a key, 128 for a signature).
#pragma once
#include <string>
#include <string_view>

namespace lark {

// The public key of the release process, built into the program. The setting
// [Update] PublicKey= in the settings file replaces it.
extern const char kBuiltInUpdateKey[];

struct SigningKeyPair {
  std::string privateKey;  // the 32-byte seed, hexadecimal
  std::string publicKey;
};

// Throw LarkError when OpenSSL fails or a key is not 64 hexadecimal digits.
SigningKeyPair GenerateSigningKeyPair();
std::string PublicKeyOf(std::string_view privateKeyHex);
std::string SignBytes(std::string_view privateKeyHex, std::string_view bytes);

// What the release process signs: the update level together with the archive, so that
// a signature made for one release never passes for another level (an old archive
// listed as newer in the unsigned version file is refused).
std::string SignedUpdateBytes(long long level, std::string_view archive);

// False for any signature that does not verify, whatever is wrong with it (not hex, the
// wrong length, another key, other bytes); a public key that is not one is false too.
bool VerifySignature(std::string_view publicKeyHex, std::string_view bytes, std::string_view signatureHex);

}  // namespace lark
