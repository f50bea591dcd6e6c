// The blogs opened lately, newest first, as the "All my Blogs" page lists them.
#pragma once
#include <string>
#include <vector>

namespace lark {

inline constexpr std::size_t kRecentBlogsKept = 10;

// `path` moves to the front (or comes in there); the list keeps no twin and at most
// kRecentBlogsKept names.
std::vector<std::string> RememberBlog(std::vector<std::string> recent, const std::string& path);
std::vector<std::string> ForgetBlog(std::vector<std::string> recent, const std::string& path);

}  // namespace lark
