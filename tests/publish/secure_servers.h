// Servers for the FTPS and SFTP tests, with the keys and certificates they need made
// by the test: a self-signed certificate for pyftpdlib's TLS handler, and OpenSSH's
// sshd (tests/publish/sshd_server.py) with its own host key and the test's key pair.
#pragma once
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/loopback_server_process.h"

namespace lark::test {

// Runs a program (by absolute path) and returns its standard output; throws when it
// fails. The arguments are the test's own paths, never outside input.
inline std::string RunTool(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& a : args) command += "'" + a + "' ";
  command += "2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + args[0]);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (status != 0) throw std::runtime_error(args[0] + " failed");
  return out;
}

// A certificate for 127.0.0.1, signed by itself, and its key: EC P-256, or RSA 2048 where
// a server's default ciphers take only RSA (vsftpd's ECDHE-RSA-AES256-GCM-SHA384).
struct TestCertificate {
  std::filesystem::path certificate, key;
};
inline TestCertificate MakeCertificate(const std::filesystem::path& folder, const std::string& name,
                                       bool rsa = false) {
  std::filesystem::create_directories(folder);
  TestCertificate made{folder / (name + ".crt"), folder / (name + ".key")};
  std::vector<std::string> args{"/usr/bin/openssl", "req", "-x509", "-newkey"};
  if (rsa)
    args.insert(args.end(), {"rsa:2048"});
  else
    args.insert(args.end(), {"ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"});
  args.insert(args.end(), {"-nodes", "-keyout", made.key.string(), "-out", made.certificate.string(),
                           "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                           "subjectAltName=IP:127.0.0.1"});
  RunTool(args);
  return made;
}

// An ed25519 key pair made by ssh-keygen; returns the private key's path.
inline std::filesystem::path MakeSshKey(const std::filesystem::path& privateKey) {
  std::filesystem::create_directories(privateKey.parent_path());
  RunTool({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "lark-test", "-f",
           privateKey.string()});
  return privateKey;
}

// "SHA256:..." as OpenSSH prints it for a public key file.
inline std::string SshFingerprint(const std::filesystem::path& publicKey) {
  std::istringstream out(RunTool({"/usr/bin/ssh-keygen", "-l", "-E", "sha256", "-f", publicKey.string()}));
  std::string bits, fingerprint;
  out >> bits >> fingerprint;
  return fingerprint;
}

inline std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string LocalUser() {
  const passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

// A program for SshdTestServer's `forceCommand`: the session begins in `start` with
// `path` as its PATH, and runs the SFTP server or the command the client asked for, as a
// host's shell account whose log-on folder is not the home does. A PATH without rsync
// makes a server without it. `wrapper`, when given, is a program that runs the asked-for
// command itself (its arguments: /bin/sh -c COMMAND), as a relay in between.
inline std::filesystem::path WriteSessionCommand(const std::filesystem::path& file,
                                                 const std::filesystem::path& start,
                                                 const std::string& path,
                                                 const std::string& wrapper = "") {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\ncd '" << start.string() << "' || exit 1\nPATH='" << path
                      << "'\nexport PATH\ncase \"$SSH_ORIGINAL_COMMAND\" in\n"
                      << "  sftp|internal-sftp) exec /usr/lib/openssh/sftp-server ;;\nesac\n"
                      << "exec " << (wrapper.empty() ? "" : wrapper + " ")
                      << "/bin/sh -c \"$SSH_ORIGINAL_COMMAND\"\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  return file;
}

class SshdTestServer {
 public:
  // `authorized`: the public keys that may log on; `start`, when given, the folder in
  // which SFTP sessions begin (the user's home otherwise); `forceCommand`, when given,
  // the program every session runs instead of what was asked (see sshd_server.py).
  SshdTestServer(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& authorized,
                 const std::filesystem::path& start = {},
                 const std::filesystem::path& forceCommand = {}) {
    std::filesystem::create_directories(folder);
    hostKey_ = MakeSshKey(folder / "ssh_host_ed25519_key");
    std::ofstream keys(folder / "authorized_keys");
    for (const auto& pub : authorized) keys << ReadWhole(pub);
    keys.close();
    const std::filesystem::path script =
        std::filesystem::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "sshd_server.py";
    std::vector<std::string> args{"/usr/bin/python3", script.string(), folder.string(),
                                  hostKey_.string(), (folder / "authorized_keys").string()};
    if (!start.empty() || !forceCommand.empty()) args.push_back(start.string());
    if (!forceCommand.empty()) args.push_back(forceCommand.string());
    process_ = std::make_unique<LoopbackServerProcess>(std::move(args),
                                                       "the SSH server (openssh-server)", true);
  }
  int port() const { return process_->port(); }
  std::filesystem::path hostPublicKey() const {
    std::filesystem::path p = hostKey_;
    p += ".pub";
    return p;
  }
  // The known_hosts line that names this server's key.
  std::string knownHostsLine() const {
    std::istringstream pub(ReadWhole(hostPublicKey()));
    std::string type, key;
    pub >> type >> key;
    return "[127.0.0.1]:" + std::to_string(port()) + " " + type + " " + key + "\n";
  }

 private:
  std::filesystem::path hostKey_;
  std::unique_ptr<LoopbackServerProcess> process_;
};

}  // namespace lark::test
