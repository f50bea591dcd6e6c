#include "update/update_check.h"

#include <algorithm>
#include <chrono>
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
// The version file is a line of a few hundred bytes and the signature 128 digits; a
// site that sends more is not answering the question asked.
constexpr std::size_t kLargestVersionFile = 4096;
constexpr std::size_t kLargestSignatureFile = 1024;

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

bool IsPlainHttp(const std::string& site) {
  static constexpr char kPlain[] = "http://";
  if (site.size() < sizeof kPlain - 1) return false;
  for (std::size_t i = 0; i + 1 < sizeof kPlain; ++i)
    if ((site[i] | 0x20) != kPlain[i]) return false;
  return true;
}

// The limits of one request: at most `largest` bytes, and only the time left of the
// whole check's, so three slow answers cannot together outlast it.
class CheckLimits {
 public:
  explicit CheckLimits(const FetchLimits& limits)
      : limits_(limits), deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(limits.totalSeconds)) {}
  FetchLimits forRequest(std::size_t largest) const {
    FetchLimits request = limits_;
    request.largestBody = std::min(request.largestBody, largest);
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(deadline_ - std::chrono::steady_clock::now()).count();
    request.totalSeconds = std::max<long>(1, static_cast<long>(left));
    return request;
  }

 private:
  FetchLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
};

// Why a download did not give a file, for the line under the fixed message: the
// network's or the server's reason, or what was wrong with what came.
std::string FailureReason(const FetchResult& fetched, const char* whatItLacks) {
  if (!fetched.ok) return "Reason: " + fetched.error;
  if (fetched.body.size() < kShortestFile)
    return "Reason: the server sent only " + std::to_string(fetched.body.size()) + " bytes";
  return std::string("Reason: ") + whatItLacks;
}

}  // namespace

UpdateOutcome CheckForUpdate(const UpdateSource& source, const std::filesystem::path& programFolder, Log& log,
                             Prompt& prompt, const DownloadProgress& progress, const std::atomic<bool>* cancel) {
  const FetchProgress showBlocks = [&](int64_t total, int64_t announced) {
    if (progress) progress(total, ProgressPercent(total, announced));
  };
  // A whole answer fills the bar, whatever size the server announced.
  const auto showComplete = [&](const FetchResult& fetched) {
    if (fetched.ok && progress) progress(static_cast<int64_t>(fetched.body.size()), 100);
  };
  log.plain("Checking for Updates...");
  if (IsPlainHttp(source.site) && !source.allowPlainHttp) {
    log.plain("Error. The update site " + source.site +
              " is not an https:// address; updates are fetched over https only ([Update] AllowPlainHttp=1 in "
              "the settings file allows it).");
    return UpdateOutcome::Ended;
  }

  const CheckLimits limits(source.limits);
  const FetchResult version = HttpFetch(Url(source.site, kVersionFileName), showBlocks, cancel,
                                        limits.forRequest(kLargestVersionFile));
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  showComplete(version);
  const std::string versionText = version.ok ? version.body : std::string();
  const VersionFields fields = ReadVersionFile(versionText);
  if (versionText.size() < kShortestFile || !VersionFileComplete(fields)) {
    log.plain("Error. Failed to retrieve version file information from " + source.site);
    log.red(FailureReason(version, "the version file does not end with \"eof\""));
    return UpdateOutcome::Ended;
  }
  const long long level = WholeNumber(fields[1]);
  if (level <= kOwnUpdateLevel) {
    log.plain("You are running the newest version of Larkpage.");
    return UpdateOutcome::Ended;
  }

  if (source.installedByPackage) {
    log.plain("A newer version of Larkpage is available: " + ShownServerText(fields[0]) + ".");
    log.plain("This copy of Larkpage was installed by a package; updates come through the package manager.");
    return UpdateOutcome::Ended;
  }
  log.plain("A newer version of Larkpage is available. Downloading...");
  const FetchResult archive = HttpFetch(Url(source.site, kUpdateArchiveName), showBlocks, cancel,
                                        limits.forRequest(source.limits.largestBody));
  // A stopped download is never saved: what arrived is only part of the archive.
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  if (!archive.ok || archive.body.size() < kShortestFile) {
    log.plain("Error. Failed to retrieve update file from " + source.site);
    log.red(FailureReason(archive, "the update file is incomplete"));
    return UpdateOutcome::Ended;
  }
  showComplete(archive);
  // The checksum and digest come from the same site as the archive, so whoever can
  // change the one can change the others; only the release key's signature over the
  // level and the archive says that this archive is ours and is that release.
  const FetchResult signature = HttpFetch(Url(source.site, kSignatureFileName), {}, cancel,
                                          limits.forRequest(kLargestSignatureFile));
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  const std::string key = source.publicKey.empty() ? std::string(kBuiltInUpdateKey) : source.publicKey;
  if (!signature.ok || !VerifySignature(key, SignedUpdateBytes(level, archive.body), signature.body)) {
    log.plain("Error downloading updates. Sorry.");
    log.plain("The signature of the update did not verify.");
    return UpdateOutcome::Ended;
  }

  // Checked before saving: an archive that does not match its listing is never left
  // where the updater would install it.
  const long long checksum = WholeNumber(fields[4]);
  const long long crc = std::llabs(static_cast<long long>(CalculateCRC32String(archive.body)));
  if (crc != checksum || !SameDigest(Md5Hex(archive.body), fields[5])) {
    log.plain("Error downloading updates. Sorry.");
    return UpdateOutcome::Ended;
  }
  WriteFileAtomically(programFolder / kUpdateArchiveName, archive.body);
  if (Cancelled(cancel)) return UpdateOutcome::Ended;
  return prompt.confirmYesNo("Install Updates?") ? UpdateOutcome::Install : UpdateOutcome::Ended;
}

}  // namespace lark
