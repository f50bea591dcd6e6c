/*
 * Updates a list of paths passed by value, so the caller must keep the returned one.
 */
#include "base/recent_blogs.h"

#include <algorithm>

namespace lark {

std::vector<std::string> RememberBlog(std::vector<std::string> recent, const std::string& path) {
  // Removing the path first keeps it from being listed twice.
  recent = ForgetBlog(std::move(recent), path);
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentBlogsKept) recent.resize(kRecentBlogsKept);
  return recent;
}

std::vector<std::string> ForgetBlog(std::vector<std::string> recent, const std::string& path) {
  recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
  return recent;
}

}  // namespace lark
