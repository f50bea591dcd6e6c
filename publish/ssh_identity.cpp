#include "publish/ssh_identity.h"

#include <unistd.h>

#include <cstdlib>

namespace lark {

namespace {

std::string Home() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

}  // namespace

std::filesystem::path SshKnownHostsFile(const RemoteSettings& settings) {
  if (!settings.knownHosts.empty()) return settings.knownHosts;
  const std::string home = Home();
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".ssh" / "known_hosts";
}

std::filesystem::path SshPrivateKey(const RemoteSettings& settings) {
  if (!settings.privateKey.empty()) return settings.privateKey;
  const std::string home = Home();
  if (home.empty()) return {};
  // libcurl itself would look only for id_rsa and id_dsa, which OpenSSH servers of
  // today no longer take (SHA-1 signatures); an ed25519 or ECDSA key comes first.
  for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
    std::filesystem::path candidate = std::filesystem::path(home) / ".ssh" / name;
    if (::access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return {};
}

std::string KnownHostsName(const std::string& host, const std::string& port) {
  return port == "22" ? host : "[" + host + "]:" + port;
}

}  // namespace lark
