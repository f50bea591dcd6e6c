// The update check: asks the update site whether a newer release exists, downloads its
// archive and signature, and accepts the archive only when the signature over the
// listed level and the archive verifies with the release key and its checksum and
// digest match the version file. Only then is the archive saved in the program folder
// for the `updater` program; starting it is the caller's, once the person has said yes.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/log.h"
#include "base/prompt.h"
#include "update/http_fetch.h"

namespace lark {

// The https address of the update site, as the settings file's [Update] Site= can set it.
extern const char kDefaultUpdateSite[];

struct UpdateSource {
  // The messages name the site by this text too.
  std::string site = kDefaultUpdateSite;
  // The release key (64 hexadecimal digits); the built-in one unless a setting says.
  std::string publicKey;
  // A plain http:// site lets anyone on the way watch or hold back the updates; it is
  // used only when the settings file says so ([Update] AllowPlainHttp=1).
  bool allowPlainHttp = false;
  FetchLimits limits{};
  // Installed by a package: the package manager owns the program's files, so the check
  // only says whether a newer release exists and downloads nothing.
  bool installedByPackage = false;
};

// What the bytes label and the progress bar show, after every block received.
using DownloadProgress = std::function<void(int64_t total, int percent)>;

enum class UpdateOutcome {
  Ended,    // nothing to install: no update, an error, or the person said no
  Install,  // the archive is saved and verified, and the person wants it installed
};

// Steps and log lines as the update window shows them. Throws LarkError for what no
// message covers (a field that is not a number, an archive that cannot be saved).
UpdateOutcome CheckForUpdate(const UpdateSource& source, const std::filesystem::path& programFolder, Log& log,
                             Prompt& prompt, const DownloadProgress& progress, const std::atomic<bool>* cancel);

}  // namespace lark
