// The default package carried inside the program (TEMPLATE0), and its copy
// "@default.tem" in the program folder.
#pragma once
#include <filesystem>
#include <string_view>

namespace lark {

inline constexpr const char* kDefaultTemplateFileName = "@default.tem";

// The built-in package's bytes, exactly as the file resources/default.tem.
std::string_view BuiltInTemplatePackageBytes();

// Writes "@default.tem" into the program folder from the built-in package when it is
// missing. Returns false when it was missing and could not be written; never throws.
bool EnsureDefaultTemplateFile(const std::filesystem::path& programFolder);

// The other packages that ship with the program, offered beside the default one.
inline constexpr const char* kJournalTemplateFileName = "journal.tem";
inline constexpr const char* kMagazineTemplateFileName = "magazine.tem";
std::string_view JournalTemplatePackageBytes();
std::string_view MagazineTemplatePackageBytes();

// Writes each shipped package into the program folder when it is missing, so that the
// template options offer it; one that is there (perhaps changed by its owner) is left
// alone. Returns false when one was missing and could not be written; never throws.
bool EnsureShippedTemplateFiles(const std::filesystem::path& programFolder);

}  // namespace lark
