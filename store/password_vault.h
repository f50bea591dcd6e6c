// The stored form of the FTP password: AES-256-GCM under a random key of the user's,
// kept in the user's configuration folder with mode 0600 and made on first use.
// A protected value starts with a prefix that plain text from earlier files lacks.
//
// The key is used only from a private place: the user's own configuration folder
// (never a shared temporary folder), and only a plain file that the user owns and that
// no one else may read. Anything else is refused with a reason, and a password that
// cannot be opened is the caller's to keep as stored.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lark {

class PasswordVault {
 public:
  // $XDG_CONFIG_HOME/larkpage/password.key, else $HOME/.config/larkpage/password.key;
  // empty when neither names an absolute folder.
  static std::filesystem::path DefaultKeyPath();

  explicit PasswordVault(std::filesystem::path keyPath = DefaultKeyPath());

  static bool IsProtected(const std::string& stored);
  // Empty stays empty. Throws LarkError, with the reason, when the key cannot be made
  // or may not be used.
  std::string Protect(const std::string& plain) const;
  // A plain value from an earlier file is returned as it is. A protected value that
  // cannot be opened (another user's key, a damaged, missing or unsafe key) gives
  // nullopt and, when `why` is given, the reason in words. Never makes a key.
  std::optional<std::string> Reveal(const std::string& stored, std::string* why = nullptr) const;

 private:
  // The key's bytes; throws LarkError with the reason. `create`: make it when missing.
  std::string LoadKey(bool create) const;
  void CreateKey() const;
  std::filesystem::path keyPath_;
};

// What the person is told, once when the blog opens and again when publishing needs
// the password, about a stored password that cannot be opened on this account.
std::string UnreadablePasswordMessage(const std::string& why);

}  // namespace lark
