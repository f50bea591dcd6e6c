// The program folder: settings file, template packages, generated sites, update archive.
#pragma once
#include <filesystem>

namespace lark {

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// The folder of the executable when it is writable, otherwise
// $XDG_DATA_HOME/larkpage (default ~/.local/share/larkpage), created when missing.
std::filesystem::path DefaultProgramFolder();

// Resolves the program folder for a given executable folder (testable form).
std::filesystem::path ResolveProgramFolder(const std::filesystem::path& executableFolder);

}  // namespace lark
