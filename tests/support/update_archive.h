// Update archives for the tests, made the way a release is: Info-ZIP `zip` packs a
// folder, then the local header signatures are patched from "PK" to "WQ".
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace lark::test {

// False when Info-ZIP `zip` is not installed (the archive tests then skip).
bool HaveZipTool();

// Packs `files` (name -> bytes; names may hold sub-folders) into a ZIP archive without
// folder entries, deflating every member, and returns its bytes with the local headers
// still "PK". `work` is a scratch folder.
std::string ZipFiles(const std::filesystem::path& work, const std::map<std::string, std::string>& files);

// The local header signatures "PK" 0x03 0x04 turned into "WQ" 0x03 0x04, found by
// walking the headers from the start as a reader would.
std::string PatchToUpdateArchive(std::string zip);

// Every occurrence of `from` replaced by `to` (same length), in the local and the central
// headers alike: how a test gives a member a name that zip itself would not write.
std::string RenameMember(std::string archive, const std::string& from, const std::string& to);

// Offsets of the local headers of a "WQ" archive, in archive order.
std::map<std::string, std::size_t> LocalHeaderOffsets(const std::string& archive);

}  // namespace lark::test
