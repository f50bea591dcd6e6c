#include "publish/destination.h"

#include <filesystem>
#include <system_error>

#include "base/text.h"
#include "publish/remote_logon.h"
#include "store/page_table.h"
#include "store/published_destination.h"

namespace lark {

namespace {

std::string WithoutClosingSlashes(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

std::string Scheme(ConnectionSecurity security) {
  switch (security) {
    case ConnectionSecurity::ExplicitTls: return "ftps";
    // rsync writes into the same folders of the same SSH server as SFTP: switching
    // between the two is not another place.
    case ConnectionSecurity::Sftp:
    case ConnectionSecurity::Rsync: return "sftp";
    default: return "ftp";
  }
}

}  // namespace

std::string BlogDestination(const BlogOptionsRec& options) {
  if (options.PublishingLocation == 1) {
    std::string folder = TrimSpaces(options.FileCopyDestination);
    std::error_code ec;
    // A relative folder is relative to where the program runs, as the copy takes it.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (!ec && !folder.empty()) folder = absolute.lexically_normal().string();
    return "folder:" + WithoutClosingSlashes(folder);
  }
  const ConnectionSecurity security = BlogConnectionSecurity(options);
  std::string port = Trim(options.FtpPort);
  if (port.empty() || (OverSsh(security) && port == "21"))
    port = DefaultPort(security);
  std::string host = Trim(options.FtpSite);
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string user = Trim(options.FtpUserid);
  return Scheme(security) + "://" + (user.empty() ? "" : user + "@") + host + ":" + port + "/" +
         WithoutClosingSlashes(Trim(options.FtpTargetDirectory));
}

std::optional<std::string> EarlierDestination(BlogDb& blog) {
  std::optional<std::string> remembered = LastPublishedDestination(blog);
  if (!remembered || *remembered == BlogDestination(blog.options())) return std::nullopt;
  // A page table that claims nothing published sends everything and deletes nothing
  // that was published anyway: no place can be mistaken for up to date.
  for (const PageRow& row : ReadPageRows(blog))
    if (row.existing != 0) return remembered;
  return std::nullopt;
}

std::string NewDestinationQuestion(const std::string& before, const std::string& now) {
  return "This blog was last published to\n\n" + before + "\n\nand is now set to publish to\n\n" +
         now +
         "\n\nThe page table says what the earlier place holds, not this one. Send every file "
         "to the new place (nothing is deleted there)?";
}

DestinationChoice ChooseDestination(BlogDb& blog, Prompt& prompt, Log& log) {
  const std::optional<std::string> before = EarlierDestination(blog);
  if (!before) return DestinationChoice::Known;
  const std::string now = BlogDestination(blog.options());
  log.plain("This blog was last published to " + *before + "; it now publishes to " + now + ".");
  if (!prompt.confirmYesNo(NewDestinationQuestion(*before, now))) {
    log.red("Nothing was published: the new place was not confirmed.");
    return DestinationChoice::Stop;
  }
  log.plain("A new destination: every file is sent and nothing is deleted there.");
  return DestinationChoice::New;
}

}  // namespace lark
