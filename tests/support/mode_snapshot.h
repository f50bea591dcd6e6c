// A folder tree with each file's permission bits, for the checks that an installation
// keeps or gives the right modes: name -> "<0755> bytes", "<folder 0755>", "<link> target".
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace lark::test {

using ModeSnapshot = std::map<std::string, std::string>;

ModeSnapshot SnapshotWithModes(const std::filesystem::path& root);

// "<0755> " + bytes, as SnapshotWithModes shows a file.
std::string FileWithMode(unsigned mode, const std::string& bytes);

}  // namespace lark::test
