// What every run that speaks to the blog's server shares: the connection settings
// read from the blog's options (checked before anything is sent), the question about
// an unknown SSH host key, and a log that cannot show the password.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/prompt.h"
#include "publish/remote_site.h"
#include "store/blog_db.h"

namespace lark {

// Every line of a run passes here, so that the password cannot reach the log even
// when a server echoes it back.
class PasswordScrubbingLog final : public Log {
 public:
  PasswordScrubbingLog(Log& inner, std::vector<std::string> passwords);
  void line(LogColor color, const std::string& text) override;
  void clear() override { inner_.clear(); }

 private:
  Log& inner_;
  std::vector<std::string> passwords_;
};

// The settings for the blog's server: host, port (the protocol's usual one when the
// option is empty, and 22 for SFTP while it still holds FTP's "21"), user, password
// (a kept one opened again if this account can), passive mode, protocol and trusted
// certificates; unknown host keys are asked about through `prompt`. Nothing, after a
// red line saying why, when an option may not be sent.
std::optional<RemoteSettings> BlogRemoteSettings(const BlogDb& blog, Prompt& prompt, Log& log);

// The protocol the option "Connection Security" names (plain FTP for unknown values,
// which BlogRemoteSettings refuses).
ConnectionSecurity BlogConnectionSecurity(const BlogOptionsRec& options);

// "FTP", "FTP with TLS (explicit)", "SFTP" or "SSH with rsync", as the log names the way of publishing.
std::string ConnectionName(ConnectionSecurity security);

// The question asked about an unknown host key.
std::string HostKeyQuestion(const UnknownHostKey& key);

}  // namespace lark
