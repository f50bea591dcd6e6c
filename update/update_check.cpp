#include "update/update_check.h"

#include <cstdlib>

#include "base/file_io.h"
#include "store/crc32.h"
#include "update/digest.h"
#include "update/signature.h"
#include "update/update_names.h"
#include "update/version_file.h"

namespace lark {

const char kDefaultUpdateSite[] = "https://updates.larkpage.org";

namespace {

// Anything shorter is not a file the site meant to send.
constexpr std::size_t kShortestFile = 10;

std::string Url(std::string site, const char* name) {
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site + "/" + name;
}

bool SameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

}  // namespace

UpdateOutcome CheckForUpdate(const UpdateSource& source, const std::filesystem::path& programFolder, Log& log,
                             Prompt& prompt, const DownloadProgress& progress, const std::atomic<bool>* cancel) {
  const FetchProgress showBlocks = [&](int64_t total, int64_t announced) {
    if (progress) progress(total, ProgressPercent(total, announced));
  };
  log.plain("Checking for Updates...");

  const FetchResult version = HttpFetch(Url(source.site, kVersionFileName), showBlocks, cancel, source.limits);
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  const std::string versionText = version.ok ? version.body : std::string();
  const VersionFields fields = ReadVersionFile(versionText);
  if (versionText.size() < kShortestFile || !VersionFileComplete(fields)) {
    log.plain("Error. Failed to retrieve version file information from " + source.site);
    return UpdateOutcome::Ended;
  }
  if (WholeNumber(fields[1]) <= kOwnUpdateLevel) {
    log.plain("You are running the newest version of Larkpage.");
    return UpdateOutcome::Ended;
  }

  if (source.installedByPackage) {
    log.plain("A newer version of Larkpage is available: " + fields[0] + ".");
    log.plain("This copy of Larkpage was installed by a package; updates come through the package manager.");
    return UpdateOutcome::Ended;
  }
  log.plain("A newer version of Larkpage is available. Downloading...");
  const FetchResult archive = HttpFetch(Url(source.site, kUpdateArchiveName), showBlocks, cancel, source.limits);
  // A stopped download is never saved: what arrived is only part of the archive.
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  if (!archive.ok || archive.body.size() < kShortestFile) {
    log.plain("Error. Failed to retrieve update file from " + source.site);
    return UpdateOutcome::Ended;
  }
  // The checksum and digest come from the same site as the archive, so whoever can
  // change the one can change the others; only the release key's signature says that
  // the archive is ours. An archive that fails it is not even saved.
  const FetchResult signature = HttpFetch(Url(source.site, kSignatureFileName), {}, cancel, source.limits);
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  const std::string key = source.publicKey.empty() ? std::string(kBuiltInUpdateKey) : source.publicKey;
  if (!signature.ok || !VerifySignature(key, archive.body, signature.body)) {
    log.plain("Error downloading updates. Sorry.");
    log.plain("The signature of the update did not verify.");
    return UpdateOutcome::Ended;
  }

  const std::filesystem::path saved = programFolder / kUpdateArchiveName;
  WriteFileAtomically(saved, archive.body);
  if (Cancelled(cancel)) return UpdateOutcome::Ended;

  const long long checksum = WholeNumber(fields[4]);
  const long long crc = std::llabs(static_cast<long long>(CalculateCRC32File(saved)));
  if (crc == checksum && SameDigest(Md5Hex(ReadWholeFile(saved)), fields[5]))
    return prompt.confirmYesNo("Install Updates?") ? UpdateOutcome::Install : UpdateOutcome::Ended;
  log.plain("Error downloading updates. Sorry.");
  return UpdateOutcome::Ended;
}

}  // namespace lark
