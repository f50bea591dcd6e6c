/*
 * Settles the number of connections from the stored option or, for "automatic", from the round
 * trip and the number of files.
 */
#include "publish/connection_count.h"

#include <algorithm>

#include "store/option_defs.h"

namespace lark {

namespace {

constexpr auto kNearNetwork = std::chrono::milliseconds(2);
constexpr auto kRoundTripPerExtraConnection = std::chrono::milliseconds(5);
constexpr int kConnectionsOnANearNetwork = 4;

int AutomaticConnections(std::optional<std::chrono::microseconds> roundTrip, int uploads) {
  int wanted = kConnectionsOnANearNetwork;
  if (roundTrip && *roundTrip >= kNearNetwork)
    wanted += static_cast<int>(*roundTrip / kRoundTripPerExtraConnection);
  // With 100 files, a round trip of 12 ms gives 4 + 2 = 6 connections. With 10 files the next line
  // allows only 10 / 4 = 2, and with fewer than 4 files still one.
  wanted = std::min(wanted, static_cast<int>(kMostSimultaneousUploads));
  return std::min(wanted, std::max(1, uploads / kFilesPerAutomaticConnection));
}

}  // namespace

int ConnectionsForRun(int32_t option, std::optional<std::chrono::microseconds> roundTrip,
                      int uploads) {
  const int wanted =
      option <= kAutomaticSimultaneousUploads
          ? AutomaticConnections(roundTrip, uploads)
          : std::clamp(option, kFewestSimultaneousUploads, kMostSimultaneousUploads);
  // No more are opened than there are files to send.
  return std::min(wanted, std::max(uploads, 1));
}

}  // namespace lark
