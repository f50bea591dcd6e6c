// The stored form of the FTP password: AES-256-GCM under a random key of the user's,
// kept in the user's configuration folder with mode 0600 and made on first use.
// A protected value starts with a prefix that plain text from earlier files lacks.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lark {

class PasswordVault {
 public:
  // $XDG_CONFIG_HOME/larkpage/password.key, default ~/.config/larkpage/password.key.
  static std::filesystem::path DefaultKeyPath();

  explicit PasswordVault(std::filesystem::path keyPath = DefaultKeyPath());

  static bool IsProtected(const std::string& stored);
  // Empty stays empty. Throws LarkError when the key cannot be made or read.
  std::string Protect(const std::string& plain) const;
  // A plain value from an earlier file is returned as it is; a protected value that
  // cannot be opened (another user's key, damage) gives nullopt.
  std::optional<std::string> Reveal(const std::string& stored) const;

 private:
  std::string LoadOrCreateKey() const;
  std::filesystem::path keyPath_;
};

}  // namespace lark
