/*
 * Works out the folder a blog's site goes into from the blog file's name, and throws instead of
 * returning a path when that name is unsuitable; nothing on disk is changed.
 */
#include "store/output_folder.h"

#include "base/errors.h"
#include "base/safe_name.h"
#include "store/blog_db.h"

namespace lark {

std::filesystem::path OutputFolder(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& blogFile) {
  // Only the last extension goes: my.blog.zdb gives my.blog.
  const std::string name = blogFile.stem().string();
  if (!IsSafeLeafName(name))
    throw LarkError("The blog file \"" + PrintableName(blogFile.filename().string()) +
                    "\" cannot name its output folder: \"" + PrintableName(name) +
                    "\" is not a plain folder name. Nothing was written; rename the blog "
                    "file to a plain name such as myblog.zdb.");
  return programFolder / "HTML" / name;
}

std::filesystem::path OutputFolder(const BlogDb& blog) {
  return OutputFolder(blog.programFolder(), blog.path());
}

}  // namespace lark
