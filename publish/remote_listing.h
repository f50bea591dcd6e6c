// Folder listings as servers send them, which are outside input: MLSD's facts
// (RFC 3659), and the Unix "ls -l" form of LIST that FTP servers and SFTP servers give.
// A line that is not understood is passed over; "." and ".." are never entries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lark {

// One entry of a listed folder.
struct RemoteEntry {
  std::string name;
  bool directory = false;
  std::optional<std::uint64_t> size;  // files; absent when the server did not say
};

std::vector<RemoteEntry> ParseMlsd(const std::string& text);
std::vector<RemoteEntry> ParseUnixListing(const std::string& text);

}  // namespace lark
