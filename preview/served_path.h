// Which file of the output folder a request names, if any. The request's path comes
// from outside (any program on the machine, or further with --bind), so it must never
// lead out of the folder: no "..", no encoded form of it, no link that points out.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace lark {

// `decodedPath` is the request's path with its %-escapes decoded once (as the HTTP
// library hands it over). A folder gives its index.html. Empty when the path is not a
// plain path below the root, names nothing, or resolves (through links) outside it.
std::optional<std::filesystem::path> ResolveServedFile(const std::filesystem::path& root,
                                                       std::string_view decodedPath);

}  // namespace lark
