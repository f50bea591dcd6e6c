/*
 * Encrypts the FTP password for storage in a blog and decrypts it again, using AES-256-GCM and a
 * random key kept in a file. Protect makes that file when there is none; Reveal only reads it.
 * Both go through LoadKey, which checks the file's type, owner and mode before using its bytes.
 * The stored text is a prefix and the Base64 of nonce, ciphertext and tag, so changing that layout
 * would make passwords already stored unreadable.
 */
#include "store/password_vault.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

namespace {
const std::string kPrefix = "lpvault1:";
constexpr int kKeySize = 32, kNonceSize = 12, kTagSize = 16;

std::string Base64Encode(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the zero byte
  // EVP_EncodeBlock appends: 10 bytes need 17, and the result is then cut to 16.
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
  // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here: "QQ==" gives n = 3,
  // pad is 2, and one byte is left.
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

// An XDG_CONFIG_HOME that is unset, empty or relative falls through to HOME. The empty path
// returned when neither will do is turned into an error by LoadKey.
fs::path PasswordVault::DefaultKeyPath() {
  // A relative value is passed over, as the XDG rules ask. Without a private folder
  // there is no key: a shared temporary folder would give it to everyone.
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
    base = fs::path(home) / ".config";
  else
    return {};
  return base / "larkpage" / "password.key";
}

PasswordVault::PasswordVault(fs::path keyPath) : keyPath_(std::move(keyPath)) {}

bool PasswordVault::IsProtected(const std::string& stored) {
  return stored.compare(0, kPrefix.size(), kPrefix) == 0;
}

// The key is written under a temporary name and linked into place, so that a crash
// never leaves a short key behind, and two programs starting at once agree on one key.
void PasswordVault::CreateKey() const {
  const fs::path folder = keyPath_.parent_path();
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw LarkError("the folder " + folder.string() + " for the password key cannot be made (" +
                    std::strerror(errno) + ")");
  struct stat st {};
  // lstat does not follow links, so even a dangling symbolic link counts as present; LoadKey then
  // refuses it.
  if (::lstat(keyPath_.c_str(), &st) == 0) return;

  std::string temp = keyPath_.string() + ".XXXXXX";
  int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0)
    throw LarkError("the password key " + keyPath_.string() + " cannot be made (" +
                    std::strerror(errno) + ")");
  unsigned char key[kKeySize];
  bool written = RAND_bytes(key, kKeySize) == 1 && ::write(fd, key, kKeySize) == kKeySize &&
                 ::fsync(fd) == 0;
  int err = errno;
  written = ::close(fd) == 0 && written;
  // link() fails on an existing name where rename() would replace it. EEXIST means another program
  // was first: its key stays, this one is discarded, and LoadKey reads the one in place.
  bool linked = written && (::link(temp.c_str(), keyPath_.c_str()) == 0 || errno == EEXIST);
  if (written && !linked) err = errno;
  ::unlink(temp.c_str());
  if (!linked)
    throw LarkError("the password key " + keyPath_.string() + " cannot be made (" +
                    std::strerror(err) + ")");
}

// Returns the 32 key bytes or throws. Its messages have no final stop because Protect and
// UnreadablePasswordMessage build them into longer sentences.
std::string PasswordVault::LoadKey(bool create) const {
  if (keyPath_.empty())
    throw LarkError(
        "neither XDG_CONFIG_HOME nor HOME names a private folder for the password key");
  if (create) CreateKey();
  const std::string name = "the password key " + keyPath_.string();
  int fd = ::open(keyPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw LarkError(name + " is missing");
    if (errno == ELOOP) throw LarkError(name + " is a symbolic link, not a plain file");
    throw LarkError(name + " cannot be read (" + std::strerror(errno) + ")");
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Checked on the open descriptor, so the answers concern the very file that is read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw LarkError(name + " is not a plain file");
  if (st.st_uid != ::geteuid()) throw LarkError(name + " belongs to another user");
  // 077 covers the bits of the group and of others: 0600 passes, 0640 leaves 040 and is refused.
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw LarkError(name + " can be read or changed by other users (mode " + mode +
                    "), so it is not used; make it private with: chmod 600 " + keyPath_.string());
  }
  // One byte more than a key, so that a file that is too long shows up as n = 33.
  std::string key(kKeySize + 1, '\0');
  ssize_t n = ::read(fd, key.data(), key.size());
  if (n != kKeySize) throw LarkError(name + " is damaged");
  key.resize(kKeySize);
  return key;
}

std::string PasswordVault::Protect(const std::string& plain) const {
  // An empty password stays empty and needs no key; Reveal hands it back the same way.
  if (plain.empty()) return {};
  std::string key;
  try {
    key = LoadKey(true);
  } catch (const LarkError& e) {
    throw LarkError(std::string("The FTP password cannot be stored: ") + e.what() + ".");
  }
  // GCM must not use a nonce twice under one key, so each call draws a new random one; protecting
  // the same password again therefore gives a different text.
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
  // An 8-byte password makes 12 + 8 + 16 = 36 bytes, which is 48 Base64 characters, or 57 with the
  // prefix.
  std::string blob(reinterpret_cast<char*>(nonce), kNonceSize);
  blob += cipher;
  return kPrefix + Base64Encode(blob);
}

std::optional<std::string> PasswordVault::Reveal(const std::string& stored,
                                                 std::string* why) const {
  // Text without the prefix is taken as a plain password and returned as it is.
  if (!IsProtected(stored)) return stored;
  auto refuse = [why](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  auto blob = Base64Decode(stored.substr(kPrefix.size()));
  if (!blob || blob->size() < kNonceSize + kTagSize) return refuse("its stored form is damaged");
  std::string key;
  try {
    // No key is made here: a new one could not open a password protected with an older one.
    key = LoadKey(false);
  } catch (const LarkError& e) {
    return refuse(e.what());
  }
  const auto* data = reinterpret_cast<const unsigned char*>(blob->data());
  std::size_t cipherSize = blob->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize + 1, '\0');
  int len = 0, fin = 0;
  Ctx ctx(EVP_CIPHER_CTX_new());
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  std::string tag = blob->substr(kNonceSize + cipherSize);
  // The tag has to be set before the final call, which is where it is checked. A wrong key and
  // altered bytes both fail there, and the text decrypted so far is not returned.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                         reinterpret_cast<const unsigned char*>(key.data()), data) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &len, data + kNonceSize, static_cast<int>(cipherSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + len, &fin) != 1)
    return refuse(
        "it was protected with another key than this account's (another user's, or a key "
        "made since)");
  plain.resize(static_cast<std::size_t>(len + fin));
  return plain;
}

std::string UnreadablePasswordMessage(const std::string& why) {
  return "The FTP password stored in this blog cannot be read on this account: " + why +
         ". Type the password again in the Publishing Options; until then the stored one is "
         "kept unchanged.";
}

}  // namespace lark
