// The program folder: settings file, template packages, generated sites, update archive.
#pragma once
#include <filesystem>

namespace lark {

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// The folder of the executable when it is writable and not a package's, otherwise
// $XDG_DATA_HOME/larkpage (default ~/.local/share/larkpage), created when missing.
std::filesystem::path DefaultProgramFolder();

// The file a package installs beside the programs. Its folder belongs to the package
// manager: the program folder is then the user's, even for root (who could write the
// package's folder), and updates come through the package manager, not the updater.
inline constexpr char kPackageMarkerName[] = "installed-by-package";

// Whether the programs in this folder were installed by a package.
bool RunsFromPackage(const std::filesystem::path& executableFolder);

// Resolves the program folder for a given executable folder (testable form).
std::filesystem::path ResolveProgramFolder(const std::filesystem::path& executableFolder);

}  // namespace lark
