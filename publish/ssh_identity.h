// Which files an SSH log-on uses, whichever program makes it (libssh2 for SFTP, the
// ssh that rsync starts): one answer, so that both trust the same host keys and offer
// the same key.
#pragma once
#include <filesystem>
#include <string>

#include "publish/remote_site.h"

namespace lark {

// The settings' known_hosts file, or $HOME/.ssh/known_hosts; empty without a home.
std::filesystem::path SshKnownHostsFile(const RemoteSettings& settings);

// The settings' private key, or the first readable of $HOME/.ssh/id_ed25519, id_ecdsa
// and id_rsa; empty when there is none.
std::filesystem::path SshPrivateKey(const RemoteSettings& settings);

// The host as known_hosts names it: "name" on port 22, "[name]:port" otherwise.
std::string KnownHostsName(const std::string& host, const std::string& port);

}  // namespace lark
