/*
 * Chooses the client for a connection and holds the work that is the same for every protocol. The
 * default batch upload and the clean-up of leftovers reach the server only through RemoteSite's
 * virtual calls. One suffix ties the two together: it makes the temporary name of an upload and
 * later recognises what a broken run left behind.
 */
#include "publish/remote_site.h"

#include <openssl/evp.h>

#include "publish/ftp_client.h"
#include "publish/sftp_client.h"

namespace lark {

std::unique_ptr<RemoteSite> OpenRemoteSite(const RemoteSettings& settings) {
  if (OverSsh(settings.security)) return std::make_unique<SftpClient>(settings);
  return std::make_unique<FtpClient>(settings);
}

// The result starts with a slash even for a relative or empty path. For example, "/a//b/../c/"
// keeps a, drops the empty part, adds and removes b, then adds c, giving "/a/c".
std::string NormalisedRemotePath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(pos, end - pos);
    if (part == "..") {
      // At the root there is nothing to take away, so a surplus ".." is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    pos = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

namespace {
// Long and odd enough that no page of a blog is named so by chance.
constexpr const char* kUploadSuffix = ".lark-upload";
}  // namespace

std::vector<bool> RemoteSite::storeFiles(std::vector<Upload>& uploads) {
  std::vector<bool> arrived;
  for (Upload& upload : uploads) {
    arrived.push_back(storeFile(upload.remotePath, upload.localFile));
    // Read before the next storeFile, since arrivedShort() and fullResult() speak only of the last
    // upload.
    upload.arrivedShort = arrivedShort();
    if (upload.arrivedShort && !fullResult().empty()) upload.shortBy = fullResult().back();
  }
  return arrived;
}

std::string UploadTemporaryName(const std::string& remotePath) { return remotePath + kUploadSuffix; }

bool IsUploadTemporaryName(const std::string& name) {
  const std::string suffix = kUploadSuffix;
  // A name that is only the suffix does not count, as no page name precedes it.
  return name.size() > suffix.size() && name.ends_with(suffix);
}

int RemoveLeftoverUploads(RemoteSite& site, const std::string& directory,
                          const std::function<bool(const std::string&)>& isPage) {
  std::optional<std::vector<RemoteEntry>> entries = site.listDirectory(directory);
  if (!entries) return 0;
  int removed = 0;
  for (const RemoteEntry& e : *entries) {
    if (e.directory || !IsUploadTemporaryName(e.name) || (isPage && isPage(e.name))) continue;
    // Only leaf names the listing gave: a name with a separator is nobody's upload.
    if (e.name.find('/') != std::string::npos || e.name.find('\\') != std::string::npos) continue;
    if (site.deleteFile(RemotePath(directory, e.name))) ++removed;
  }
  return removed;
}

std::string DefaultPort(ConnectionSecurity security) {
  return OverSsh(security) ? "22" : "21";
}

std::string HostKeyFingerprint(const std::string& keyBlob) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(keyBlob.data(), keyBlob.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return {};
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a NUL:
  // 32 digest bytes need 44 + 1. The resize drops the NUL, and removing the one "=" leaves 43.
  std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                          static_cast<int>(length));
  encoded.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
  return "SHA256:" + encoded;
}

}  // namespace lark
