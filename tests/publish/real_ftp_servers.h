// The FTP servers that hosts run (vsftpd, proftpd, pure-ftpd from Debian, unpacked by
// scripts/test into the build folder), each started on 127.0.0.1 by
// tests/publish/ftpd_server.py with a log-on folder that is not the server's root.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/loopback_server_process.h"

namespace lark::test {

enum class FtpServerKind { Vsftpd, Proftpd, PureFtpd };

inline const char* FtpServerName(FtpServerKind kind) {
  switch (kind) {
    case FtpServerKind::Vsftpd: return "vsftpd";
    case FtpServerKind::Proftpd: return "proftpd";
    default: return "pure-ftpd";
  }
}

class RealFtpServer {
 public:
  // `certificate` and `key` empty: plain FTP; otherwise explicit TLS is required.
  RealFtpServer(FtpServerKind kind, const std::filesystem::path& work,
                const std::filesystem::path& certificate = {},
                const std::filesystem::path& key = {})
      : kind_(kind), work_(work) {
    const std::filesystem::path servers = LARK_FTP_SERVERS_DIR;
    if (!std::filesystem::exists(servers / "usr" / "sbin" / "vsftpd"))
      throw std::runtime_error("The FTP servers are not unpacked in " + servers.string() +
                               ": scripts/test unpacks them (lark_unpack_ftp_servers in "
                               "scripts/packages.sh).");
    std::filesystem::create_directories(logonFolder());
    const std::filesystem::path script =
        std::filesystem::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftpd_server.py";
    std::vector<std::string> args{"/usr/bin/python3", script.string(), FtpServerName(kind),
                                  servers.string(), work.string(), user(), password()};
    if (!certificate.empty()) args.insert(args.end(), {certificate.string(), key.string()});
    process_ = std::make_unique<LoopbackServerProcess>(
        std::move(args), std::string("the FTP server (") + FtpServerName(kind) + ")", true);
  }

  int port() const { return process_->port(); }
  // vsftpd, run by an unprivileged user, lets only anonymous users in.
  std::string user() const { return kind_ == FtpServerKind::Vsftpd ? "" : "lark"; }
  std::string password() const { return kind_ == FtpServerKind::Vsftpd ? "" : "pw-of-lark"; }
  // Where the user lands after logging on, on this machine.
  std::filesystem::path logonFolder() const { return work_ / "top" / "home"; }
  // Makes a folder (and its missing parents) below the log-on folder's parent that the
  // server's user may write in, as that user's own would be.
  void makeFolder(const std::filesystem::path& folder) const {
    struct stat owner {};
    if (::stat(logonFolder().c_str(), &owner) != 0) throw std::runtime_error("no log-on folder");
    std::filesystem::create_directories(folder);
    for (std::filesystem::path p = folder; p != logonFolder().parent_path() && p.has_parent_path();
         p = p.parent_path())
      if (::chown(p.c_str(), owner.st_uid, owner.st_gid) != 0 && ::geteuid() == 0)
        throw std::runtime_error("cannot hand " + p.string() + " to the server's user");
  }
  // How the server names a folder of this machine below its root: pure-ftpd shuts its
  // users into work/top; the others show the file system as it is.
  std::string serverPath(const std::filesystem::path& local) const {
    if (kind_ != FtpServerKind::PureFtpd) return local.string();
    return "/" + std::filesystem::relative(local, work_ / "top").string();
  }

 private:
  FtpServerKind kind_;
  std::filesystem::path work_;
  std::unique_ptr<LoopbackServerProcess> process_;
};

}  // namespace lark::test
