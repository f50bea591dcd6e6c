// The central directory of a ZIP file, for what the local headers of the update archive
// may not say: the sizes and CRC of a member streamed with a data descriptor, and the
// Unix mode in the external attributes.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace lark::zip {

struct DirectoryEntry {
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint32_t unixMode = 0;  // 0: none recorded
};

// The entries by the offset of their local header in `bytes`. An archive with bytes in
// front of it (the offsets in the directory then count from its own start) is read by
// the shift between where the directory ends and where the end record says it ends.
// A directory that is missing or damaged gives no entries: it is only a help.
std::map<std::size_t, DirectoryEntry> ReadCentralDirectory(const std::string& bytes);

}  // namespace lark::zip
