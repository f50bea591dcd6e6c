#include "publish/remote_logon.h"

#include "base/text.h"
#include "publish/ftp_values.h"
#include "store/password_vault.h"

namespace lark {

namespace {

// The password to log on with: the one typed, or a kept one that this account can
// open after all (its key has been mended since the blog was opened). Empty with the
// reason in `refusal` when the stored one still cannot be opened.
std::string LogonPassword(const BlogDb& blog, std::string& refusal) {
  const BlogOptionsRec& options = blog.options();
  if (options.FtpUserid.empty()) return {};  // anonymous: the client makes its own
  if (!options.FtpPassword.empty() || options.FtpPasswordUnreadable.empty())
    return options.FtpPassword;
  std::string why;
  std::optional<std::string> plain = blog.vault().Reveal(options.FtpPasswordUnreadable, &why);
  if (!plain) {
    refusal = UnreadablePasswordMessage(why);
    return {};
  }
  refusal = FtpValueRefusal(505, *plain);
  return refusal.empty() ? *plain : std::string();
}

}  // namespace

ConnectionSecurity BlogConnectionSecurity(const BlogOptionsRec& options) {
  switch (options.ConnectionSecurity) {
    case 1: return ConnectionSecurity::ExplicitTls;
    case 2: return ConnectionSecurity::Sftp;
    case 3: return ConnectionSecurity::Rsync;
    default: return ConnectionSecurity::PlainFtp;
  }
}

PasswordScrubbingLog::PasswordScrubbingLog(Log& inner, std::vector<std::string> passwords)
    : inner_(inner) {
  for (std::string& p : passwords)
    if (!p.empty()) passwords_.push_back(std::move(p));
}

void PasswordScrubbingLog::line(LogColor color, const std::string& text) {
  std::string scrubbed = text;
  for (const std::string& password : passwords_)
    for (std::size_t pos; (pos = scrubbed.find(password)) != std::string::npos;)
      scrubbed.replace(pos, password.size(), "********");
  inner_.line(color, scrubbed);
}

std::optional<RemoteSettings> BlogRemoteSettings(const BlogDb& blog, Prompt& prompt, Log& log) {
  const BlogOptionsRec& options = blog.options();
  // Checked again here, not only where the values are set: the blog file may have been
  // written by another program.
  std::string refusal = FtpOptionsRefusal(options);
  std::string password = refusal.empty() ? LogonPassword(blog, refusal) : std::string();
  if (!refusal.empty()) {
    log.red(refusal);
    return std::nullopt;
  }
  // A value this program does not know (a newer program's, a hand-edited file) is not
  // taken for plain FTP: that would send the password in the clear where protection
  // was asked for.
  if (options.ConnectionSecurity < 0 || options.ConnectionSecurity > 3) {
    log.red("The option \"Connection Security\" holds " +
            std::to_string(options.ConnectionSecurity) +
            ", which names no way of connecting. Please choose one in the FTP options.");
    return std::nullopt;
  }
  RemoteSettings settings;
  settings.security = BlogConnectionSecurity(options);
  settings.host = Trim(options.FtpSite);
  settings.port = Trim(options.FtpPort);
  // The option's default is FTP's port; someone who chose SFTP and left it means SSH's.
  if (settings.port.empty() ||
      (OverSsh(settings.security) && settings.port == "21"))
    settings.port = DefaultPort(settings.security);
  settings.user = options.FtpUserid;
  settings.password = password;
  settings.passive = options.FtpPassiveMode != 0;
  settings.trustedCertificates = Trim(options.TrustedCertificateFile);
  settings.acceptUnknownHostKey = [&prompt](const UnknownHostKey& key) {
    return prompt.acceptHostKey(key.fingerprint, HostKeyQuestion(key));
  };
  return settings;
}

std::string ConnectionName(ConnectionSecurity security) {
  switch (security) {
    case ConnectionSecurity::ExplicitTls: return "FTP with TLS (explicit)";
    case ConnectionSecurity::Sftp: return "SFTP";
    case ConnectionSecurity::Rsync: return "SSH with rsync";
    default: return "FTP";
  }
}

std::string HostKeyQuestion(const UnknownHostKey& key) {
  return "The SSH server " + key.host + " is not known on this computer. Its host key is\n\n" +
         key.keyType + " " + key.fingerprint +
         "\n\nTrust it only if this is the fingerprint your host gives for the server. "
         "Trust this key and remember it in known_hosts?";
}

}  // namespace lark
