// Update archives for the tests, made the way a release is: a zip tool packs a folder,
// then the local header signatures are patched from "PK" to "WQ".
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace lark::test {

// False when Info-ZIP `zip` is not installed (the archive tests then skip).
bool HaveZipTool();

// The ways the usual tools pack a folder.
enum class ZipTool {
  InfoZipNoFolders,   // zip -X -D -r: no folder entries, every member deflated
  InfoZip,            // zip -r: folder entries ("sub/") too
  InfoZipStreamed,    // zip -r - . into a pipe: sizes in data descriptors after the data
  InfoZipZip64,       // zip -r -fz: Zip64 sizes in the local headers
  InfoZipBzip2,       // zip -r -Z bzip2: a method the updater does not unpack
  SevenZip,           // 7z a -tzip -r
  SevenZipDeflate64,  // 7z a -tzip -mm=Deflate64
};
const char* ToolName(ZipTool tool);
bool HaveTool(ZipTool tool);

// Packs `files` (name -> bytes; names may hold sub-folders) into a ZIP archive without
// folder entries, deflating every member, and returns its bytes with the local headers
// still "PK". `work` is a scratch folder.
std::string ZipFiles(const std::filesystem::path& work, const std::map<std::string, std::string>& files);

// The same with `tool`; the files get the modes in `modes` (others 0644) before they
// are packed, so the archive records them.
std::string ZipFilesWith(ZipTool tool, const std::filesystem::path& work,
                         const std::map<std::string, std::string>& files,
                         const std::map<std::string, mode_t>& modes = {});

// The local header signatures "PK" 0x03 0x04 turned into "WQ" 0x03 0x04, at the offsets
// the central directory lists (as a release script would find them).
std::string PatchToUpdateArchive(std::string zip);

// Every occurrence of `from` replaced by `to` (same length), in the local and the central
// headers alike: how a test gives a member a name that zip itself would not write.
std::string RenameMember(std::string archive, const std::string& from, const std::string& to);

// The central directory entry of `name` made to record `mode` as its Unix mode (0: made
// on a system that records none), as a tool that stores links (zip -y) or another
// system would write it.
std::string SetUnixMode(std::string archive, const std::string& name, uint32_t mode);

// Offsets of the local headers of a "WQ" archive, in archive order.
std::map<std::string, std::size_t> LocalHeaderOffsets(const std::string& archive);

}  // namespace lark::test
