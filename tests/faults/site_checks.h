// The promises a blog keeps whatever moment a run of the program is killed at, checked
// on the files themselves. Each check returns the problems it found, one line each;
// none means the promise holds.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "store/blog_rec.h"

namespace lark::test {

struct PageRowCrcs {
  int32_t existing = 0;  // PageCRCExisting: the version last published
  int32_t fresh = 0;     // PageCRCNew: the version the latest run produced
  int32_t local = 0;     // PageCRCLocal: the version last written into the output folder
};
using PageRows = std::map<std::string, PageRowCrcs>;

PageRows ReadRowCrcs(const std::filesystem::path& blog);

// At any moment: the blog opens as a blog, SQLite finds it sound, and it holds exactly
// the given entries, every word of them.
std::vector<std::string> CheckBlogFile(const std::filesystem::path& home,
                                       const std::filesystem::path& blog,
                                       const std::map<int32_t, BlogRec>& entries);

// At any moment: every row that says a version was published has that version, whole,
// at the destination.
std::vector<std::string> CheckPublishedRows(const PageRows& rows,
                                            const std::filesystem::path& destination);

// After a generation run that ended well: every page a row says was produced is in the
// output folder with exactly those bytes, and the folder holds nothing else.
std::vector<std::string> CheckOutputFolder(const PageRows& rows,
                                           const std::filesystem::path& output);

// After a publishing run that ended well: nothing is left to send or delete, and the
// destination holds exactly the output folder's files, byte for byte.
std::vector<std::string> CheckDestination(const PageRows& rows, const std::filesystem::path& output,
                                          const std::filesystem::path& destination);

// Two folders with the same files, byte for byte.
std::vector<std::string> CompareFolders(const std::filesystem::path& expected,
                                        const std::filesystem::path& actual);

}  // namespace lark::test
