// An update site's files for a release: the archive, its signature and a version file
// that lists it, as wrenpost-sign would make them.
#pragma once
#include <filesystem>
#include <string>

namespace lark::test {

void PublishRelease(const std::filesystem::path& site, const std::string& archive, const std::string& privateKey,
                    int level);

}  // namespace lark::test
