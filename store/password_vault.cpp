#include "store/password_vault.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {
const std::string kPrefix = "lpvault1:";
constexpr int kKeySize = 32, kNonceSize = 12, kTagSize = 16;

std::string Base64Encode(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

std::optional<std::string> Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(3 * text.size() / 4 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
}  // namespace

fs::path PasswordVault::DefaultKeyPath() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".config";
  else
    base = fs::temp_directory_path();
  return base / "larkpage" / "password.key";
}

PasswordVault::PasswordVault(fs::path keyPath) : keyPath_(std::move(keyPath)) {}

bool PasswordVault::IsProtected(const std::string& stored) {
  return stored.compare(0, kPrefix.size(), kPrefix) == 0;
}

std::string PasswordVault::LoadOrCreateKey() const {
  std::error_code ec;
  fs::create_directories(keyPath_.parent_path(), ec);
  int fd = ::open(keyPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    unsigned char key[kKeySize];
    bool ok = RAND_bytes(key, kKeySize) == 1 &&
              ::write(fd, key, kKeySize) == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      fs::remove(keyPath_, ec);
      throw LarkError("Could not create the password key " + keyPath_.string());
    }
  }
  std::ifstream in(keyPath_, std::ios::binary);
  std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (key.size() != kKeySize)
    throw LarkError("The password key " + keyPath_.string() + " is damaged");
  return key;
}

std::string PasswordVault::Protect(const std::string& plain) const {
  if (plain.empty()) return {};
  std::string key = LoadOrCreateKey();
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, kNonceSize) != 1) throw LarkError("No random numbers for the password");
  Ctx ctx(EVP_CIPHER_CTX_new());
  std::string cipher(plain.size() + kTagSize, '\0');
  int len = 0, fin = 0;
  auto* k = reinterpret_cast<const unsigned char*>(key.data());
  auto* out = reinterpret_cast<unsigned char*>(cipher.data());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out + len, &fin) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + len + fin) != 1)
    throw LarkError("Could not protect the FTP password");
  cipher.resize(static_cast<std::size_t>(len + fin) + kTagSize);
  std::string blob(reinterpret_cast<char*>(nonce), kNonceSize);
  blob += cipher;
  return kPrefix + Base64Encode(blob);
}

std::optional<std::string> PasswordVault::Reveal(const std::string& stored) const {
  if (!IsProtected(stored)) return stored;
  auto blob = Base64Decode(stored.substr(kPrefix.size()));
  if (!blob || blob->size() < kNonceSize + kTagSize) return std::nullopt;
  std::string key;
  try {
    key = LoadOrCreateKey();
  } catch (const LarkError&) {
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(blob->data());
  std::size_t cipherSize = blob->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize + 1, '\0');
  int len = 0, fin = 0;
  Ctx ctx(EVP_CIPHER_CTX_new());
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  std::string tag = blob->substr(kNonceSize + cipherSize);
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()), data) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &len, data + kNonceSize, static_cast<int>(cipherSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + len, &fin) != 1)
    return std::nullopt;
  plain.resize(static_cast<std::size_t>(len + fin));
  return plain;
}

}  // namespace lark
