// How many connections a run opens to send files: the number option 510 names, or, when
// it says "automatic", as many as the round trip measured at the log-on calls for.
//
// The rule for "automatic": a connection spends most of each file waiting for replies
// (three to five round trips a file: PASV, STOR, the end of the transfer, and SIZE and
// the rename, which plain FTP asks for a batch of files at once)
// and only a small part working; on a near network (a round trip below 2 ms) the two
// machines' own work soon is the limit: 1,034 files over FTPS on loopback took 1.10 s
// on one connection, 0.49 s on 4 and 0.43 s on 8, and every connection costs the server
// a process of its own (vsftpd, proftpd), so 4 it is there. A longer
// round trip leaves each connection idle longer, so one more connection is opened for
// every 5 ms of it, up to the option's most (8): many hosts allow no more per address,
// and a log-on they refuse only leaves the run with fewer. A connection costs a log-on
// of a few round trips (more with TLS), which pays only when it carries several files:
// never more than one connection for every 4 files to send.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace lark {

// Files a further connection must have to send before it is opened by "automatic".
constexpr int kFilesPerAutomaticConnection = 4;

// The connections for a run that sends `uploads` files; `option` is option 510 as
// stored (outside 1..8: the nearer end, below 1 automatic); `roundTrip` the shortest
// command-to-reply time of the log-on, unknown when the client could not measure it
// (taken as a near network).
int ConnectionsForRun(int32_t option, std::optional<std::chrono::microseconds> roundTrip,
                      int uploads);

}  // namespace lark
